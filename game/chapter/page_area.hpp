// Shows only a chapter's page area, in any window shape. Put it on the root canvas node beside
// ScaleCanvas: where the canvas is larger than the page (screens wider or narrower than a page is
// cropped to, or a window reshaped after the start), bars of `color` cover the canvas around the
// centred page, so the reader never sees the pages ahead; and when the window changes shape it
// fits the canvas and the pages to it again, as ScaleCanvas fitted them at the start (taking
// ScaleCanvas's scaler and scrollers, read when it wakes). The bars take no touches: a drag that
// starts on them still turns the page.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/canvas.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

class PageArea : public engine::Component {
public:
    /// The colour around the page.
    engine::Color color{0.17f, 0.12f, 0.14f, 1};

    /// The page area's size on a canvas of this size: the design page, within the canvas. It is
    /// centred on the canvas.
    static engine::Vec2 areaSize(engine::Vec2 canvasSize);
    /// The bars: left, right, top, bottom (inactive while they would be empty).
    engine::Node* bar(int index) const { return bars_[index].get(); }

protected:
    void awake() override;
    void update() override;

private:
    void refit(engine::Vec2 screen);
    void placeBars(engine::Vec2 canvasSize);

    engine::Ref<engine::CanvasScaler> scaler_;
    std::vector<engine::Ref<PageScroller>> scrollers_;
    /// What the pages of each scroller were moved by, for the screen fitted last.
    std::vector<engine::Vec2> applied_;
    engine::Vec2 screen_{};
    engine::Vec2 barsFor_{-1, -1};
    engine::Ref<engine::Node> bars_[4];
};

}  // namespace story
