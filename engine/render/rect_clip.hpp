// A rect clip: the node and everything below it draw only inside the node's
// rect on the screen, and catch touches only there. Clips nest: inside
// another clip, only what both let through is drawn. The renderer cuts with
// the GPU's scissor test, which is upright and whole pixels: a turned or
// tipped node clips to the upright box around its rect on the screen, not
// to the turned rect itself.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class RectClip : public Component {
public:
    /// The upright box around the node's rect in world (canvas) space.
    Rect worldBounds() const;
    /// False when an enabled clip on `node` or above it leaves this world point out.
    static bool showsWorldPoint(const Node* node, Vec2 world);
};

/// The upright box around four corners.
Rect uprightBounds(const Vec2 (&corners)[4]);
/// The overlap of two rects; zero width or height when they do not meet.
Rect intersection(const Rect& a, const Rect& b);

}  // namespace engine
