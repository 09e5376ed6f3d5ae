// Buttons and toggles: the elements a tap acts on. The event system delivers a click when a
// press is released over the same element without becoming a drag (docs/input.md). Both ignore
// presses when their own interactable flag is off, when they are disabled or on an inactive
// node, or when a fade group above them is not interactable. They draw nothing themselves; while
// held (pressed, the finger still on them) their node is drawn a little smaller.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/receivers.hpp"

namespace engine {

class Graphic;

class Selectable : public Component, public ClickReceiver {
public:
    bool interactable = true;
    /// The pressed look: the node's scale while held, as a factor of its scale before (1: none).
    float pressedScale = 0.92f;
    /// True when a press on this element would be taken.
    bool acceptsPress() const;
    /// True while the pressed look is shown.
    bool showsHeld() const { return showsHeld_; }
    void onPointerClick(const PointerEvent&) override { click(); }
    void onHeldChanged(bool held) override;
    /// A click as the event system delivers it (or a test or script fakes it); ignored unless
    /// the element accepts presses.
    virtual void click() = 0;

protected:
    void onDisable() override { onHeldChanged(false); }

private:
    bool showsHeld_ = false;
    Vec3 idleScale_{1, 1, 1};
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
