#include "engine/render/graphic.hpp"

namespace engine {

bool Graphic::containsWorldPoint(Vec2 world) const {
    const Node* n = node();
    if (!n) return false;
    Affine2 m = n->localToWorld();
    // A node scaled to nothing covers no point (the inverse would fall back to identity).
    if (m.a * m.d - m.b * m.c == 0) return false;
    return n->localRect().contains(m.inverse().apply(world));
}

}  // namespace engine
