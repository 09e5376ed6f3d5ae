// What a pointer event handler is told: where the pointer is and was pressed (screen pixels,
// origin top-left, y down), how far it moved since the last event, the wheel's delta, the node
// that was pressed and the one under the pointer. canvasPosition() and canvasDelta() give the
// same in the units of the canvas the receiver sits in (origin at its centre, y up).
// Handlers read events during the call only; the refs in it may be empty (nothing hit).
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/core/object.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/canvas.hpp"

namespace engine {

struct PointerEvent {
    /// Where the pointer is now, in screen pixels (origin top-left, y down).
    Vec2 position{};
    /// Where the pointer went down.
    Vec2 pressPosition{};
    /// The pointer's movement since the previous event, in screen pixels (y down).
    Vec2 delta{};
    /// Wheel movement in notches: y > 0 rolled away from the user, x > 0 to the right.
    Vec2 scrollDelta{};
    /// The node of the topmost touch target under the pointer when it went down.
    Ref<Node> pressedNode;
    /// The node of the topmost touch target under the pointer now.
    Ref<Node> nodeUnderPointer;
    /// True from the begin-drag event through the end-drag and the drop that follow it.
    bool dragging = false;
    /// The root canvas of the receiver, for mapping to canvas units; empty maps 1:1 at the screen centre.
    Ref<Canvas> canvas;

    /// The pointer position in canvas (world) units.
    Vec2 canvasPosition() const { return toCanvas(position); }
    Vec2 canvasPressPosition() const { return toCanvas(pressPosition); }
    /// The pointer's movement in canvas units, y up.
    Vec2 canvasDelta() const {
        float s = canvas ? canvas->scaleFactor() : 1.0f;
        return {delta.x / s, -delta.y / s};
    }
    Vec2 toCanvas(Vec2 screenPixels) const {
        if (Canvas* c = canvas.get()) return c->screenToCanvas(screenPixels);
        return {screenPixels.x - Screen::width() * 0.5f, Screen::height() * 0.5f - screenPixels.y};
    }
};

}  // namespace engine
