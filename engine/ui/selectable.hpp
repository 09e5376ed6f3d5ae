// Buttons and toggles. Both ignore presses when their own interactable flag
// is off or a fade group above them is not interactable.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/signal.hpp"

namespace engine {

class Graphic;

class Selectable : public Component {
public:
    bool interactable = true;
    /// True when a press on this element would be taken.
    bool acceptsPress() const;
};

class Button : public Selectable {
public:
    Signal<> onClick;
    /// A click that the event system delivers (or a test or script fakes).
    void click();
};

class Toggle : public Selectable {
public:
    /// The graphic shown while the toggle is on.
    Ref<Graphic> graphic;
    Signal<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Changes the value; when it changes, the graphic follows and the value-changed handlers run.
    void setIsOn(bool on);
    /// Sets the value from scene data without running handlers.
    void setIsOnWithoutNotify(bool on);
    /// A tap flips the value.
    void click() { setIsOn(!isOn_); }

protected:
    void onEnable() override;

private:
    bool isOn_ = true;
};

}  // namespace engine
