// Fits a chapter's canvas to the screen's shape once, when the scene starts. Put it on the root
// canvas node (its size is the canvas size) with the canvas's scaler and the page scrollers whose
// pages it centres; their content is expected at the canvas's top-left corner, as the 640 x 1024
// design lays it out. Narrow screens scale by height and move the pages left by half the cropped
// width; wide screens scale by width and move horizontal scrollers' pages up by half the cropped
// height. One frame after its start it removes itself; it never adapts to a later resize.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/canvas.hpp"
#include "engine/script/routine.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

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
