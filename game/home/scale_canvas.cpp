#include "game/home/scale_canvas.hpp"

#include "engine/core/screen.hpp"

namespace story {

void ScaleCanvas::awake() {
    aspect = engine::Screen::aspect();
    engine::CanvasScaler* s = scaler.get();
    if (!s) return;
    // Keep the whole page height visible on narrow screens and the whole width on wide ones.
    if (aspect < kDesignAspect)
        s->matchWidthOrHeight = 1;
    else if (aspect > kDesignAspect)
        s->matchWidthOrHeight = 0;
}

void ScaleCanvas::start() { engine::startRoutine(this, fit()); }

engine::Routine ScaleCanvas::fit() {
    // The layout pass applies the scaler's new setting to the canvas before this resumes.
    co_await engine::nextFrame();
    engine::Vec2 size = node()->size();
    engine::Vec2 offset{(size.x - kDesignWidth) * 0.5f, -(size.y - kDesignHeight) * 0.5f};
    // A scroller that is gone is skipped: the others are still centred and this still goes.
    for (const engine::Ref<PageScroller>& ref : scrollSnaps) {
        PageScroller* scroller = ref.get();
        if (!scroller) continue;
        if (aspect < kDesignAspect)
            scroller->shiftContent({offset.x, 0});
        else if (aspect > kDesignAspect && scroller->movementDirection != MovementDirection::Vertical)
            scroller->shiftContent({0, offset.y});
    }
    engine::destroy(this);
}

}  // namespace story
