// Buttons and toggles: the elements a tap acts on. The event system delivers a click when a
// press is released over the same element without becoming a drag (docs/input.md). Both ignore
// presses when their own interactable flag is off, when they are disabled or on an inactive
// node, or when a fade group above them is not interactable. They draw nothing themselves.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/receivers.hpp"

namespace engine {

class Graphic;

class Selectable : public Component, public ClickReceiver {
public:
    bool interactable = true;
    /// True when a press on this element would be taken.
    bool acceptsPress() const;
    void onPointerClick(const PointerEvent&) override { click(); }
    /// A click as the event system delivers it (or a test or script fakes it); ignored unless
    /// the element accepts presses.
    virtual void click() = 0;
};

class Button : public Selectable, public BackReceiver {
public:
    Signal<> onClick;
    /// The back key clicks this button while it is shown and takes presses (a screen's back or
    /// close button); of several, the one drawn last.
    bool answersBack = false;
    void click() override;
    bool takesBack() const override { return answersBack && acceptsPress(); }
    void onBack() override { click(); }
};

class Toggle : public Selectable {
public:
    /// The graphic shown while the toggle is on (enabled while on, disabled while off).
    Ref<Graphic> graphic;
    Signal<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Changes the value; when it changes, the graphic follows and the value-changed handlers run.
    void setIsOn(bool on);
    /// Sets the value from scene data or code without running handlers.
    void setIsOnWithoutNotify(bool on);
    /// A tap flips the value.
    void click() override;

protected:
    void onEnable() override;

private:
    void showGraphic();
    bool isOn_ = true;
};

}  // namespace engine
