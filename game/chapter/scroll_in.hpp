// A scroll-in panel: slides a row of pictures in from the right, one after another, as the reader
// scrolls or drags on its page, then hands the page scroller back. It sits on the page node itself
// (page -> content -> scroller); ScrollInMan hooks the page's scrolls and drags to it. Progress is
// |delta| x frame time per event, whatever the direction; a picture needs `maxTime` of it.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/script/routine.hpp"

namespace story {

class ScrollIn : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on its page).
    static constexpr int kScrollerLevels = 2;
    /// Progress that brings a picture all the way in.
    static constexpr float maxTime = 12;
    /// Seconds between the last picture coming in and the scroller being handed back.
    static constexpr float kHandBackDelay = 0.4f;

    /// The pictures that slide in, in order.
    std::vector<engine::Ref<engine::Node>> scrollTransforms;

    /// A scroll step: the wheel's x, or its y when x is exactly 0.
    void OnScroll(const engine::PointerEvent& dat);
    /// A drag step: the pointer delta's x (pixels), or its y when x is exactly 0.
    void onDrag(const engine::PointerEvent& dat);

    int currentPicture() const { return currIndex; }
    float progress() const { return currTime; }

protected:
    void start() override;

private:
    void t(float delta);
    void Done();
    engine::Routine enableScrollSnap();

    std::vector<float> goals;
    int currIndex = 0;
    float currTime = 0;
};

}  // namespace story
