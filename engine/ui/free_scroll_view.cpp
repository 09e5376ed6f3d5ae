#include "engine/ui/free_scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"

namespace engine {

namespace {

// The axis-aligned box around a rect mapped through a transform.
void boxOf(const Rect& r, const Affine2& m, Vec2& mn, Vec2& mx) {
    Vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}};
    mn = mx = m.apply(corners[0]);
    for (Vec2 c : corners) {
        Vec2 p = m.apply(c);
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
}

// The range of translations that keep [cmin, cmax] over [vmin, vmax] (or inside it, when smaller).
void allowedShift(float vmin, float vmax, float cmin, float cmax, float& lo, float& hi) {
    float a = vmax - cmax, b = vmin - cmin;
    lo = std::min(a, b);
    hi = std::max(a, b);
}

float normalizedAxis(float vmin, float vmax, float cmin, float cmax) {
    float hidden = (cmax - cmin) - (vmax - vmin);
    if (hidden <= 0) return 0;
    return (vmin - cmin) / hidden;
}

}  // namespace

bool FreeScrollView::extents(Extent& view, Extent& box) const {
    Node* c = content.get();
    Node* v = node();
    if (!c || !v || c->isDestroying()) return false;
    Affine2 toParent = c->parent() ? c->parent()->localToWorld().inverse() : Affine2{};
    boxOf(v->localRect(), toParent * v->localToWorld(), view.min, view.max);
    boxOf(c->localRect(), c->localToParent(), box.min, box.max);
    return true;
}

Vec2 FreeScrollView::moveContent(Vec2 target, bool* clampedX, bool* clampedY) {
    Node* c = content.get();
    Extent view, box;
    if (!extents(view, box)) return {};
    Vec2 pos = c->anchoredPosition();
    // An axis the view does not pan along is neither moved nor held to the bounds.
    float lo, hi;
    float x = pos.x, y = pos.y;
    if (horizontal) {
        allowedShift(view.min.x, view.max.x, box.min.x, box.max.x, lo, hi);
        x = std::clamp(target.x, pos.x + lo, pos.x + hi);
    } else {
        target.x = pos.x;
    }
    if (vertical) {
        allowedShift(view.min.y, view.max.y, box.min.y, box.max.y, lo, hi);
        y = std::clamp(target.y, pos.y + lo, pos.y + hi);
    } else {
        target.y = pos.y;
    }
    if (clampedX) *clampedX = x != target.x;
    if (clampedY) *clampedY = y != target.y;
    Vec2 moved{x, y};
    if (moved != pos) {
        c->setAnchoredPosition(moved);
        onValueChanged.invoke(normalizedPosition());
    }
    return moved;
}

Vec2 FreeScrollView::normalizedPosition() const {
    Extent view, box;
    if (!extents(view, box)) return {};
    return {normalizedAxis(view.min.x, view.max.x, box.min.x, box.max.x),
            normalizedAxis(view.min.y, view.max.y, box.min.y, box.max.y)};
}

void FreeScrollView::setNormalizedPosition(Vec2 p) {
    Extent view, box;
    if (!extents(view, box)) return;
    Vec2 pos = content->anchoredPosition();
    Vec2 target = pos;
    float hiddenX = (box.max.x - box.min.x) - (view.max.x - view.min.x);
    float hiddenY = (box.max.y - box.min.y) - (view.max.y - view.min.y);
    if (hiddenX > 0) target.x += (view.min.x - p.x * hiddenX) - box.min.x;
    if (hiddenY > 0) target.y += (view.min.y - p.y * hiddenY) - box.min.y;
    velocity_ = {};
    moveContent(target);
}

bool FreeScrollView::pointerInContentSpace(const PointerEvent& e, Vec2& out) const {
    Node* c = content.get();
    if (!c) return false;
    Vec2 world = e.canvasPosition();
    out = c->parent() ? c->parent()->worldToLocal(world) : world;
    return true;
}

void FreeScrollView::onBeginDrag(const PointerEvent& e) {
    if (!pointerInContentSpace(e, pointerStart_)) return;
    dragging_ = true;
    contentStart_ = content->anchoredPosition();
    velocity_ = {};
    previous_ = contentStart_;
    hasPrevious_ = true;
}

void FreeScrollView::onDrag(const PointerEvent& e) {
    Vec2 p;
    if (!dragging_ || !pointerInContentSpace(e, p)) return;
    moveContent(contentStart_ + (p - pointerStart_));
}

void FreeScrollView::onEndDrag(const PointerEvent&) { dragging_ = false; }

void FreeScrollView::onScroll(const PointerEvent& e) {
    Node* c = content.get();
    if (!c) return;
    Vec2 d = e.scrollDelta;
    // A view that pans along one axis takes the wheel's larger movement along it.
    if (vertical && !horizontal) {
        if (std::abs(d.x) > std::abs(d.y)) d.y = d.x;
        d.x = 0;
    } else if (horizontal && !vertical) {
        if (std::abs(d.y) > std::abs(d.x)) d.x = d.y;
        d.y = 0;
    }
    // Rolling away from the user (y > 0) shows what lies above: the content moves down.
    velocity_ = {};
    moveContent(c->anchoredPosition() - d * scrollSensitivity);
}

void FreeScrollView::onDisable() {
    dragging_ = false;
    velocity_ = {};
    hasPrevious_ = false;
}

void FreeScrollView::update() {
    Node* c = content.get();
    if (!c) return;
    float dt = world().clock().deltaTime();
    Vec2 pos = c->anchoredPosition();
    if (dragging_) {
        // Follow the speed of the hand, smoothed over a few frames, for the glide after release.
        if (hasPrevious_ && dt > 0) velocity_ = Vec2::lerp(velocity_, (pos - previous_) * (1 / dt), dt * 10);
    } else if (inertia && dt > 0 && (velocity_.x != 0 || velocity_.y != 0)) {
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        if (velocity_.length() < 1) velocity_ = {};
        bool heldX = false, heldY = false;
        pos = moveContent(pos + velocity_ * dt, &heldX, &heldY);
        if (heldX) velocity_.x = 0;
        if (heldY) velocity_.y = 0;
    } else {
        velocity_ = {};
    }
    // The content or the viewport may have changed size: bring the content back within bounds.
    pos = moveContent(c->anchoredPosition());
    previous_ = pos;
    hasPrevious_ = true;
}

}  // namespace engine
