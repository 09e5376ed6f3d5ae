/*
 * Gives each page an edge image as its child, so the edge travels with the page. Every frame the
 * content's distance from page 0's resting place tells which page is coming in and how near it is
 * to rest; that page's edge is shown and the one shown before is switched off.
 */
#include "game/chapter/page_edges.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/node.hpp"
#include "engine/render/texture.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

engine::Image* PageEdges::edge(int index) const {
    if (index < 0 || index >= static_cast<int>(edges_.size())) return nullptr;
    return edges_[static_cast<size_t>(index)].get();
}

void PageEdges::start() {
    scroller_ = getComponent<PageScroller>();
    PageScroller* scroller = scroller_.get();
    if (!scroller) return;
    const bool horizontal = scroller->movementDirection == MovementDirection::Horizontal;
    for (engine::Node* page : scroller->pages()) {
        if (!page) {
            // An empty entry keeps edge indices equal to page indices.
            edges_.emplace_back();
            continue;
        }
        engine::Node* n = page->addChild("edge");
        n->makeRect();
        auto& r = n->rect();
        if (horizontal) {
            // A strip along the left side, outside the page.
            r.anchorMin = {0, 0};
            r.anchorMax = {0, 1};
            // The pivot on the strip's right side puts the whole width left of the page; the
            // stretched anchors give it the page's height.
            r.pivot = {1, 0.5f};
            r.sizeDelta = {width, 0};
        } else {
            // The same strip stood on the top edge: turned a quarter clockwise about its rim.
            r.anchorMin = r.anchorMax = {0.5f, 1};
            r.pivot = {1, 0.5f};
            // Once turned, the strip's height runs along the top edge, so it takes the page's
            // width.
            r.sizeDelta = {width, page->size().x};
            n->setLocalEulerAngles({0, 0, -90});
        }
        auto* image = n->addComponent<engine::Image>();
        image->sprite = sprite;
        image->touchTarget = false;
        n->setActive(false);
        edges_.emplace_back(image);
    }
}

void PageEdges::update() {
    PageScroller* scroller = scroller_.get();
    engine::Node* content = scroller ? scroller->content.get() : nullptr;
    if (!content || edges_.empty()) return;
    const bool horizontal = scroller->movementDirection == MovementDirection::Horizontal;
    const engine::Vec2 at = content->anchoredPosition();
    const float pitch = horizontal ? PageScroller::kPageWidth : PageScroller::kPageHeight;
    // How far the content has come from page 0's resting place, in units.
    const float travelled = horizontal ? scroller->pagePosition(0) - at.x : at.y - scroller->pagePosition(0);
    // With a pitch of 640, travelled 650 gives between 10 and incoming 2, so page 2's edge has
    // alpha 10 / 24, about 0.42; at 1270 the remaining 10 units give the same.
    const float between = travelled - pitch * std::floor(travelled / pitch);
    const int incoming = static_cast<int>(std::floor(travelled / pitch)) + 1;
    const float alpha = std::clamp(std::min(between, pitch - between) / kFade, 0.0f, 1.0f);
    const int show = alpha > 0 ? incoming : -1;
    if (shown_ != show)
        if (engine::Image* old = edge(shown_)) old->node()->setActive(false);
    shown_ = show;
    // At rest show is -1, and past the last page it is beyond the list; edge() returns null for
    // both.
    if (engine::Image* e = edge(show)) {
        e->node()->setActive(true);
        e->color.a = alpha;
    }
}

}  // namespace story
