// What a component implements to receive input: drags, scrolls, drops, clicks and the back key.
// A component takes part by also deriving from one or more of these; the event system finds
// receivers with dynamic_cast on the components of a node and its parents, and delivers only to
// components that are enabled, on an active node and not being destroyed. Every receiving
// component of the chosen node gets the event, in component order. These are interfaces only:
// how events are routed is the event system's business (docs/input.md).
#pragma once

#include "engine/input/pointer_event.hpp"

namespace engine {

/// Drags: begin, every frame the pointer moved, end. All three go to the node chosen at the press.
class DragReceiver {
public:
    virtual ~DragReceiver() = default;
    virtual void onBeginDrag(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent& event) = 0;
    virtual void onEndDrag(const PointerEvent&) {}
};

/// The scroll wheel, over the receiver's node or a node below it.
class ScrollReceiver {
public:
    virtual ~ScrollReceiver() = default;
    virtual void onScroll(const PointerEvent& event) = 0;
};

/// The end of a drag released over the receiver's node or a node below it (after the end-drag).
class DropReceiver {
public:
    virtual ~DropReceiver() = default;
    virtual void onDrop(const PointerEvent& event) = 0;
};

/// The back key (Escape on a desktop, a phone's back button): it goes to the receiver drawn last
/// among those that are shown and would take a press (no fade group above them blocks input).
class BackReceiver {
public:
    virtual ~BackReceiver() = default;
    /// Whether it answers the back key now (a button marked so, say).
    virtual bool takesBack() const = 0;
    virtual void onBack() = 0;
};

/// A press released over the same receiver without a drag: buttons and toggles.
class ClickReceiver {
public:
    virtual ~ClickReceiver() = default;
    virtual void onPointerClick(const PointerEvent& event) = 0;
    /// Held: a press on this receiver is down, still over it and not a drag, so releasing now
    /// would click. Called with false when that ends: the finger slides off or the press becomes
    /// a drag, is released (before the click) or is cancelled.
    virtual void onHeldChanged(bool) {}
};

}  // namespace engine
