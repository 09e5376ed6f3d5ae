/*
 * Keeps the canvas fit, the pages and four covering bars in step with the window. On waking it
 * creates the bars and takes over the scaler and scrollers of ScaleCanvas, noting the shift
 * counted for each scroller. Each frame it compares the screen and the canvas node's size with the
 * last ones handled, and refits or places the bars only on a change.
 */
#include "game/chapter/page_area.hpp"

#include <algorithm>

#include "engine/core/node.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/image.hpp"
#include "game/home/scale_canvas.hpp"

namespace story {

using engine::Vec2;

namespace {

Vec2 screenSize() {
    return {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

/// The canvas size a fit gives on a screen: the design page's height or width across it.
Vec2 canvasSizeFor(Vec2 screen, const PageFit& fit) {
    if (screen.x <= 0 || screen.y <= 0) return {ScaleCanvas::kDesignWidth, ScaleCanvas::kDesignHeight};
    // The design height is kept and the width follows the screen: one twice as wide as high gives
    // a canvas two design heights wide.
    if (fit.match == 1) return {screen.x * ScaleCanvas::kDesignHeight / screen.y, ScaleCanvas::kDesignHeight};
    return {ScaleCanvas::kDesignWidth, screen.y * ScaleCanvas::kDesignWidth / screen.x};
}

}  // namespace

Vec2 PageArea::areaSize(Vec2 canvasSize) {
    return {std::min(canvasSize.x, ScaleCanvas::kDesignWidth),
            std::min(canvasSize.y, ScaleCanvas::kDesignHeight)};
}

void PageArea::awake() {
    static const char* const kNames[] = {"page area left", "page area right", "page area top",
                                         "page area bottom"};
    for (int i = 0; i < 4; ++i) {
        engine::Node* n = node()->addChild(kNames[i]);
        n->makeRect();
        auto* image = n->addComponent<engine::Image>();
        image->color = color;
        image->touchTarget = false;
        n->setActive(false);
        bars_[i] = n;
    }
    screen_ = screenSize();
    // ScaleCanvas fits the start shape and goes; the pages it moved are moved on from there.
    if (auto* start = getComponent<ScaleCanvas>()) {
        scaler_ = start->scaler;
        scrollers_ = start->scrollSnaps;
        const float aspect = start->screenAspect();
        const PageFit fit = PageFit::forAspect(aspect);
        for (const auto& s : scrollers_) {
            // An empty or unmoved scroller still gets a zero entry, because refit() uses one index
            // for both scrollers_ and applied_.
            bool moved = s && aspect != ScaleCanvas::kDesignAspect;
            applied_.push_back(moved ? fit.shift(canvasSizeFor(screen_, fit)) : Vec2{});
        }
    }
}

void PageArea::update() {
    const Vec2 screen = screenSize();
    if (screen != screen_) refit(screen);
    const Vec2 size = node()->size();
    if (size != barsFor_) placeBars(size);
}

void PageArea::refit(Vec2 screen) {
    screen_ = screen;
    // screen_ is already updated, so coming back from an empty size counts as a change and refits.
    if (screen.x <= 0 || screen.y <= 0) return;
    const PageFit fit = PageFit::forAspect(screen.x / screen.y);
    if (engine::CanvasScaler* s = scaler_.get()) s->matchWidthOrHeight = fit.match;
    const Vec2 canvas = canvasSizeFor(screen, fit);
    for (size_t i = 0; i < scrollers_.size(); ++i) {
        PageScroller* scroller = scrollers_[i].get();
        if (!scroller) continue;
        const Vec2 want = fit.shift(canvas);
        // applied_ holds the total shift, so only the difference is moved: wanting 30 where 50 is
        // applied moves the content by -20, and repeated refits do not add up.
        scroller->shiftContent(want - applied_[i]);
        applied_[i] = want;
    }
}

void PageArea::placeBars(Vec2 canvas) {
    barsFor_ = canvas;
    const Vec2 area = areaSize(canvas);
    // Each margin is half the leftover. A canvas 840 wide around an area of 640 gives side 100 and
    // a left bar centred at -370, covering -420 to -320.
    const float side = (canvas.x - area.x) * 0.5f, end = (canvas.y - area.y) * 0.5f;
    struct Place {
        Vec2 pos, size;
    } const places[4] = {
        {{-(area.x + side) * 0.5f, 0}, {side, canvas.y}},
        {{(area.x + side) * 0.5f, 0}, {side, canvas.y}},
        {{0, (area.y + end) * 0.5f}, {area.x, end}},
        {{0, -(area.y + end) * 0.5f}, {area.x, end}},
    };
    for (int i = 0; i < 4; ++i) {
        engine::Node* n = bars_[i].get();
        if (!n) continue;
        const bool shown = places[i].size.x > 0.5f && places[i].size.y > 0.5f;
        n->setActive(shown);
        if (!shown) continue;
        n->rect().anchorMin = n->rect().anchorMax = {0.5f, 0.5f};
        n->rect().sizeDelta = places[i].size;
        n->setAnchoredPosition(places[i].pos);
        // Drawn over everything else on the canvas, whatever was added after the bars.
        n->setSiblingIndex(node()->childCount() - 1);
    }
}

}  // namespace story
