/*
 * Derives each root canvas's scale factor and centred rect from the screen size, and maps points
 * between screen pixels and world space with that same factor. The conversions read the current
 * screen size but the stored factor, so applyLayout() has to run after a resize before they agree
 * again.
 */
#include "engine/render/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.hpp"
#include "engine/core/world.hpp"
#include "engine/render/ui_layout.hpp"

namespace engine {

namespace {

Vec2 screenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

void collectRootCanvases(Node* n, std::vector<Canvas*>& out) {
    if (!n->activeSelf() || n->isDestroying()) return;
    if (auto* c = n->getComponent<Canvas>()) {
        // Everything below belongs to this canvas, nested canvases included.
        if (c->enabled()) out.push_back(c);
        // Returns even when the canvas is disabled, so a disabled canvas also keeps the canvases
        // nested in it off the list.
        return;
    }
    for (size_t i = 0; i < n->childCount(); ++i) collectRootCanvases(n->child(i), out);
}

}  // namespace

void Canvas::awake() {
    node()->makeRect();
    world().service<UiLayout>();
    applyLayout();
}

void Canvas::applyLayout() {
    Canvas* root = rootCanvasOf(node());
    if (root && root != this) {
        // Copies whatever factor the root holds now, so the root must be laid out first or this
        // one stays a pass behind.
        scaleFactor_ = root->scaleFactor_;
        return;
    }
    auto* scaler = getComponent<CanvasScaler>();
    Vec2 screen = screenSize();
    float s = scaler && scaler->enabled() ? scaler->scaleFactorFor(screen) : 1.0f;
    // Zero, infinity or NaN falls back to 1, because the factor is a divisor below and in
    // screenToCanvas().
    scaleFactor_ = s > 0 && std::isfinite(s) ? s : 1.0f;
    Node* n = node();
    n->makeRect();
    RectLayout& r = n->rect();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {};
    r.sizeDelta = screen * (1.0f / scaleFactor_);
}

Vec2 Canvas::screenToCanvas(Vec2 px) const {
    Vec2 screen = screenSize();
    // Flips y: on a 1280 x 2048 screen at factor 2, pixel (0, 0) becomes local (-320, 512).
    Vec2 local{(px.x - screen.x * 0.5f) / scaleFactor_, (screen.y * 0.5f - px.y) / scaleFactor_};
    return node()->localToWorld().apply(local);
}

Vec2 Canvas::canvasToScreen(Vec2 canvasPoint) const {
    Vec2 screen = screenSize();
    Vec2 local = node()->worldToLocal(canvasPoint);
    return {local.x * scaleFactor_ + screen.x * 0.5f, screen.y * 0.5f - local.y * scaleFactor_};
}

Canvas* Canvas::rootCanvasOf(const Node* node) {
    // Overwritten at each canvas on the way up, so the outermost one wins.
    Canvas* found = nullptr;
    for (const Node* n = node; n; n = n->parent())
        if (auto* c = n->getComponent<Canvas>()) found = c;
    return found;
}

std::vector<Canvas*> Canvas::rootCanvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    for (Node* r : world.roots()) collectRootCanvases(r, out);
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

float CanvasScaler::scaleFactorFor(Vec2 screenPixels) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenPixels.x <= 0 ||
        screenPixels.y <= 0)
        return 1;
    // Blending the logs keeps the result fair between the axes: matching halfway on a screen twice
    // as wide and half as tall as the reference gives 1, not 1.25.
    float widthLog = std::log2(screenPixels.x / referenceResolution.x);
    float heightLog = std::log2(screenPixels.y / referenceResolution.y);
    // A 1280 x 1024 screen against 640 x 1024 has logs 1 and 0, so a match of 0.5 gives about
    // 1.41.
    return std::exp2(lerp(widthLog, heightLog, clamp01(matchWidthOrHeight)));
}

}  // namespace engine
