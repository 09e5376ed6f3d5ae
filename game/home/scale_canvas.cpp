#include "game/home/scale_canvas.hpp"

#include "engine/core/screen.hpp"

namespace story {

PageFit PageFit::forAspect(float aspect) {
    // Beyond the phone and tablet shapes the whole page shows, with room around it.
    if (aspect > ScaleCanvas::kWidest) return {1};
    if (aspect < ScaleCanvas::kNarrowest) return {0};
    // Keep the whole page height visible on narrow screens and the whole width on wide ones.
    return {aspect <= ScaleCanvas::kDesignAspect ? 1.0f : 0.0f};
}

engine::Vec2 PageFit::shift(engine::Vec2 size) const {
    if (match == 1) return {(size.x - ScaleCanvas::kDesignWidth) * 0.5f, 0};
    return {0, -(size.y - ScaleCanvas::kDesignHeight) * 0.5f};
}

void ScaleCanvas::awake() {
    aspect = engine::Screen::aspect();
    engine::CanvasScaler* s = scaler.get();
    // At exactly the design shape the scene's own setting stays: nothing is cropped either way.
    if (!s || aspect == kDesignAspect) return;
    s->matchWidthOrHeight = PageFit::forAspect(aspect).match;
}

void ScaleCanvas::start() { engine::startRoutine(this, fit()); }

engine::Routine ScaleCanvas::fit() {
    // The layout pass applies the scaler's new setting to the canvas before this resumes.
    co_await engine::nextFrame();
    engine::Vec2 size = node()->size();
    const PageFit pageFit = PageFit::forAspect(aspect);
    // A scroller that is gone is skipped: the others are still centred and this still goes.
    for (const engine::Ref<PageScroller>& ref : scrollSnaps) {
        PageScroller* scroller = ref.get();
        if (!scroller || aspect == kDesignAspect) continue;
        scroller->shiftContent(pageFit.shift(size));
    }
    engine::destroy(this);
}

}  // namespace story
