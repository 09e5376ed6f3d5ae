/*
 * Clicks and the start of the held look pass through acceptsPress(), while setIsOn() called from
 * code does not; each toggle change reaches the graphic through showGraphic().
 */
#include "engine/ui/selectable.hpp"

#include "engine/render/fade_group.hpp"
#include "engine/render/graphic.hpp"

namespace engine {

bool Selectable::acceptsPress() const {
    return interactable && isActiveAndEnabled() && !isDestroying() && FadeGroup::allowsInteraction(node());
}

void Selectable::onHeldChanged(bool held) {
    // A release skips acceptsPress(), so disabling mid-press still restores the scale. A repeated
    // hold returns here; otherwise idleScale_ would capture the shrunken scale, and 1 would end at
    // 0.92 after release.
    if (held == showsHeld_ || (held && !acceptsPress())) return;
    showsHeld_ = held;
    if (held) {
        idleScale_ = node()->localScale();
        node()->setLocalScale(idleScale_ * pressedScale);
    } else {
        node()->setLocalScale(idleScale_);
    }
}

void Button::click() {
    if (acceptsPress()) onClick.invoke();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the handlers run, so they read the new value, and setting it again from one
    // ends at the check above.
    isOn_ = on;
    showGraphic();
    onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::click() {
    if (acceptsPress()) setIsOn(!isOn_);
}

void Toggle::onEnable() { showGraphic(); }

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

}  // namespace engine
