// Fits a chapter's canvas to the screen's shape once, when the scene starts. Put it on the root
// canvas node (its size is the canvas size) with the canvas's scaler and the page scrollers whose
// pages it centres; their content is expected at the canvas's top-left corner, as the 640 x 1024
// design lays it out. Narrow screens scale by height and move the pages left by half the cropped
// width; wide screens scale by width and move the pages up by half the cropped height (a vertical
// scroller's too, so that no page loses its caption to the crop at the bottom). Beyond the phone and tablet
// shapes (narrower than 9:21, wider than 3:4) cropping the page would cut off what matters, so there the
// whole page shows, centred, with room around it (PageArea masks that room): wider screens scale by height
// and move every scroller's pages right, narrower ones scale by width and move every scroller's pages down.
// One frame after its start it removes itself; PageArea fits again when the window changes shape later.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/canvas.hpp"
#include "engine/script/routine.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

/// How pages are fitted to a screen of a given width / height.
struct PageFit {
    /// The scaler's match: 1 scales by height (the page height fills the screen), 0 by width.
    float match = 1;

    static PageFit forAspect(float aspect);
    /// How far a scroller's content moves from the canvas's top-left corner to centre its page on
    /// a canvas of this size (canvas units, y up), whichever way the scroller turns its pages.
    engine::Vec2 shift(engine::Vec2 canvasSize) const;
};

class ScaleCanvas : public engine::Component {
public:
    /// The canvas's scaler; its reference resolution is expected to be the design size.
    engine::Ref<engine::CanvasScaler> scaler;
    /// The page scrollers whose pages are centred in the cropped direction.
    std::vector<engine::Ref<PageScroller>> scrollSnaps;

    static constexpr float kDesignWidth = 640;
    static constexpr float kDesignHeight = 1024;
    /// The design's width / height; at exactly this the scene's scaler setting stays.
    static constexpr float kDesignAspect = kDesignWidth / kDesignHeight;
    /// The narrowest and widest shapes whose pages are cropped to fill the screen.
    static constexpr float kNarrowest = 9.0f / 21.0f;
    static constexpr float kWidest = 3.0f / 4.0f;

    /// Screen width / height in pixels, read when the component was created.
    float screenAspect() const { return aspect; }

protected:
    void awake() override;
    void start() override;

private:
    engine::Routine fit();

    float aspect = kDesignAspect;
};

}  // namespace story
