// Fades out a hint graphic the first time the reader starts a drag on it. Its node carries an
// input hook whose begin-drag entry is bound to OnBeginDrag; the first call removes that hook and
// fades `canvasGroup` out over 0.8 s, then deactivates the group's node. Later calls do nothing.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/render/fade_group.hpp"

namespace story {

class FadePointer : public engine::Component {
public:
    static constexpr float kFadeSeconds = 0.8f;

    /// The hint graphic.
    engine::Ref<engine::FadeGroup> canvasGroup;

    void OnBeginDrag(const engine::PointerEvent& eventData);

private:
    bool fade = false;
};

}  // namespace story
