// The persistent audio node's keeper: the node that carries it (with the EventSystem and the music
// AudioSource) survives scene loads, and only the first one lives, so loading the home scene
// again neither duplicates nor restarts the music. Its first frame sets the target frame rate.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace story {

class AudioManager : public engine::Component {
public:
    /// The one live AudioManager; empty until the first one wakes.
    static inline engine::Ref<AudioManager> instance;

    /// The frame rate the story runs at.
    static constexpr int kFrameRate = 30;

protected:
    /// A copy (another one is live) destroys its node at the end of the frame; either way the node
    /// is kept across scene loads.
    void awake() override;
    void start() override;
};

}  // namespace story
