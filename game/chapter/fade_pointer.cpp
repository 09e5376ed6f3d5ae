#include "game/chapter/fade_pointer.hpp"

#include "engine/input/input_hook.hpp"
#include "engine/script/tween.hpp"

namespace story {

void FadePointer::OnBeginDrag(const engine::PointerEvent&) {
    if (fade) return;
    fade = true;
    // No further drag on the hint reaches this handler, nor anything else the hook held.
    if (auto* hook = getComponent<engine::InputHook>()) engine::destroy(hook);
    engine::Ref<engine::FadeGroup> group = canvasGroup;
    engine::tween(this, 1, 0, kFadeSeconds)
        .ease(engine::Ease::InOutQuad)
        .onUpdate([group](float v) {
            if (group) group->alpha = v;
        })
        .onComplete([group] {
            if (!group) return;
            group->alpha = 0;
            group->node()->setActive(false);
        });
}

}  // namespace story
