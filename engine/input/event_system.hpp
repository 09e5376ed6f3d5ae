// Pointer input, from raw presses to handler calls.
//
// The platform (or a test, or the headless runner) feeds raw input through Input::pointerDown,
// pointerMove, pointerUp and scroll, in screen pixels (origin top-left, y down). The input is
// queued and dispatched in the input phase of the next frame by the InputDispatcher service:
// hit test, then drags, clicks, drops and scrolls to the receivers of receivers.hpp, by the
// rules of docs/input.md. Moves queued within one frame make one move, so a drag event fires
// once in every frame in which the pointer moved. One pointer: touch's first finger or the mouse.
//
// EventSystem is the component that stands for input in a scene: its drag threshold applies,
// and story code finds things on its node through EventSystem::current(). Dispatch itself needs
// no EventSystem (without one the threshold is 10 pixels).
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/pointer_event.hpp"

namespace engine {

class EventSystem : public Component {
public:
    static constexpr float kDefaultDragThreshold = 10;
    /// How far, in screen pixels, a pressed pointer must move before a drag begins.
    float dragThreshold = kDefaultDragThreshold;

    /// The live, enabled event system that was enabled most recently, or null.
    static EventSystem* current();

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
};

class InputDispatcher : public WorldService {
public:
    explicit InputDispatcher(World& world);

    // Raw input, queued for the next input phase.
    void pointerDown(Vec2 screenPixels);
    void pointerMove(Vec2 screenPixels);
    void pointerUp(Vec2 screenPixels);
    void scroll(Vec2 delta);
    void back();

    /// The pointer position as of the input dispatched last, in screen pixels.
    Vec2 pointerPosition() const { return position_; }
    /// True between a dispatched press and its release.
    bool pointerHeld() const { return pressed_; }
    bool dragging() const { return dragging_; }

    /// The node of the topmost touch target at a screen point, or null.
    Node* hitTest(Vec2 screenPixels) const;
    float dragThreshold() const;

    /// Dispatches everything queued; the input phase runs it.
    void dispatch();

private:
    enum class Kind { Down, Move, Up, Scroll, Back };
    struct Raw {
        Kind kind;
        Vec2 value;
    };

    void press(Vec2 p);
    void move(Vec2 p);
    void release(Vec2 p);
    void wheel(Vec2 delta);
    void goBack();
    /// Ends a gesture without a click or a drop (a second press before a release).
    void cancel();
    PointerEvent event(Node* target, Vec2 delta, Vec2 scrollDelta) const;
    /// Shows `node` (the pressed click receiver, or null) as held and the one before as not.
    void hold(Node* node);

    World& world_;
    std::vector<Raw> queue_;
    Vec2 position_{};
    Vec2 pressPosition_{};
    bool pressed_ = false;
    bool dragging_ = false;
    Ref<Node> pressedNode_;
    Ref<Node> underPointer_;
    Ref<Node> dragNode_;
    Ref<Node> clickNode_;
    Ref<Node> heldNode_;
};

/// Where story code and the platform meet pointer input: the current world's dispatcher.
class Input {
public:
    /// The current pointer position in screen pixels (origin top-left, y down).
    static Vec2 pointerPosition();
    static bool pointerHeld();

    static void pointerDown(Vec2 screenPixels);
    static void pointerMove(Vec2 screenPixels);
    static void pointerUp(Vec2 screenPixels);
    /// Wheel notches: y > 0 rolled away from the user, x > 0 to the right.
    static void scroll(Vec2 delta);
    /// The back key: the shown back receiver drawn last answers it (receivers.hpp).
    static void back();
};

}  // namespace engine
