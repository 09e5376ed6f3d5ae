// The audio mixer as scene data can name it: the resource "audio/mixer" (the description file the
// audio system builds its mixer from) stands for the world's live mixer. A component field of type
// Ref<MixerAsset> is written `"mixer": "audio/mixer"`; the validator checks the file is there and
// reads. It holds no mixer of its own: live() is always the AudioSystem's.
#pragma once

#include <string>

#include "engine/audio/audio_mixer.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace engine {
class TypeRegistry;
}

namespace story {

class MixerAsset : public engine::Object {
public:
    /// The one mixer the audio system plays through; no other name loads.
    static constexpr const char* resourceName = "audio/mixer";

    /// The mixer `world`'s audio plays through now.
    engine::AudioMixer& live(engine::World& world) const;
};

/// Declares the "AudioMixer" resource type.
void registerMixerAsset(engine::TypeRegistry& types);

}  // namespace story
