/*
 * Turns node rects into upright world-space boxes and tests points against them: worldBounds sends
 * the local rect's corners through the node's transform to uprightBounds, and showsWorldPoint
 * climbs the parents asking for that box at each enabled clip.
 */
#include "engine/render/rect_clip.hpp"

#include <algorithm>

namespace engine {

Rect RectClip::worldBounds() const {
    const Node* n = node();
    if (!n) return {};
    Rect r = n->localRect();
    Affine2 m = n->localToWorld();
    const Vec2 corners[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}),
                             m.apply({r.x + r.width, r.y + r.height}), m.apply({r.x, r.y + r.height})};
    return uprightBounds(corners);
}

bool RectClip::showsWorldPoint(const Node* node, Vec2 world) {
    // One clip that misses the point decides; a null node has no clips to ask, so the point shows.
    for (const Node* n = node; n; n = n->parent())
        for (RectClip* clip : n->getComponents<RectClip>())
            if (clip->enabled() && !clip->worldBounds().contains(world)) return false;
    return true;
}

Rect uprightBounds(const Vec2 (&corners)[4]) {
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Spans 0 to 4 and 6 to 8 give x0 = 6 and x1 = 4, so the width becomes 0, not -2.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace engine
