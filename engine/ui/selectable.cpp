#include "engine/ui/selectable.hpp"

#include "engine/render/fade_group.hpp"
#include "engine/render/graphic.hpp"

namespace engine {

bool Selectable::acceptsPress() const {
    return interactable && isActiveAndEnabled() && !isDestroying() && FadeGroup::allowsInteraction(node());
}

void Button::click() {
    if (acceptsPress()) onClick.invoke();
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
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
