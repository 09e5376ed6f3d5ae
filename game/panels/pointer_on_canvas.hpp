// Where the finger is, as a world position on the canvas a panel sits in: the current pointer
// (the input system's, not an event's) mapped through the camera into the root canvas of the
// node's hierarchy, at depth 0. The dragged panels (Scissor, Book) place things with it.
// Canvases draw in screen space, so the camera adds no transform of its own; without a camera or
// without a canvas above the node there is nothing to map onto, and the result is empty.
#pragma once

#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/node.hpp"
#include "engine/input/event_system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/canvas.hpp"

namespace story {

inline std::optional<engine::Vec3> pointerOnCanvas(const engine::Node& node, const engine::Camera* camera) {
    const engine::Canvas* canvas = engine::Canvas::rootCanvasOf(&node);
    if (!camera || !canvas) return std::nullopt;
    return engine::Vec3(canvas->screenToCanvas(engine::Input::pointerPosition()), 0);
}

}  // namespace story
