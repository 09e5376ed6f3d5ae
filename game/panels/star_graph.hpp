// One constellation of the star panel: the reader joins its stars by tapping one and then
// another, and each join draws the next of its prepared lines between them. When every line is
// drawn the constellation closes: taps stop at once, it waits 1 s, shrinks and fades out over
// 1 s, and raises `done`. Put it on the constellation's node with the FadeGroup that shows it;
// bind every star's tap to clickStar with that star. It starts hidden until init() is called
// (InteractiveStars does that). The lines are LineGraphics, inactive until used, whose local
// space is the frame of the stars' anchored positions (siblings of the stars at the origin).
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/line_graphic.hpp"
#include "engine/script/tween.hpp"
#include "game/panels/star.hpp"

namespace story {

class StarGraph : public engine::Component {
public:
    /// The appearance and the fade-out last this long; the fade-out waits as long first.
    static constexpr float kAppearSeconds = 1;
    static constexpr float kCloseDelay = 1;
    static constexpr float kCloseSeconds = 1;

    /// The lines not yet drawn, first used first; the constellation closes when none is left.
    std::vector<engine::Ref<engine::LineGraphic>> lines;
    /// Shows the constellation (alpha) and lets taps reach its stars (blocks-input).
    engine::Ref<engine::FadeGroup> canvasGroup;

    /// Shows the constellation: it grows and fades in over 1 s, then takes taps.
    void init();
    /// A tap on star `s` of this constellation.
    void clickStar(star* s);

    /// `done` is raised once the constellation has closed and faded out.
    int subscribeDone(std::function<void()> action) { return done.addListener(std::move(action)); }
    void unsubscribeDone(int handle) { done.removeListener(handle); }

    /// The star waiting for a partner, or null.
    star* selected() const { return currentlySelected.get(); }

private:
    void connect(star* one, star* two);
    void Done();

    engine::Ref<star> currentlySelected;
    engine::Signal<> done;
    engine::TweenHandle appear_;
};

}  // namespace story
