// A page panel in which two figures walk to new places as the reader scrolls or drags on the
// page: every event draws both figures (position, size, colour) at the walk clock's progress and
// then advances the clock, like a scrubbed animation that only goes forward. Once both have
// arrived it removes the page's input hook and switches the page scroller (the page's
// grandparent) on. Bind the page's own scroll and drag hooks to OnScroll and OnDrag in the scene
// and keep the scroller switched off while the page is played; the panel does neither.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/render/image.hpp"

namespace story {

class Walk : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on its page).
    static constexpr int kScrollerLevels = 2;
    /// Where the figures walk to (anchored positions).
    static constexpr engine::Vec2 dest{-118.5f, 530};
    static constexpr engine::Vec2 sleepyDest{95, 414};
    /// The figures' colours at the start; both are white from half way on.
    static constexpr engine::Color clear{0.5f, 0.4f, 0.4f, 0};
    static constexpr engine::Color clear2{0.7f, 0.7f, 0.7f, 0.3f};
    /// Clock seconds from the start to the destinations.
    static constexpr float kWalkSeconds = 1.5f;
    /// The sizes the figures reach at the destinations.
    static constexpr float kSleepyScale = 1.2f;
    static constexpr float kSportyScale = 0.95f;
    /// A figure counts as arrived this close to its destination height.
    static constexpr float kArrival = 3;

    engine::Ref<engine::Image> sporty;
    engine::Ref<engine::Image> sleepy;
    /// The figures' anchored positions when the panel starts.
    engine::Vec2 sleepyStart{};
    engine::Vec2 sportyStart{};
    /// Walk clock seconds per second of frame time, per event.
    float speed = 0.5f;
    /// The walk clock.
    float currTime = 0;

    void OnScroll(const engine::PointerEvent& dat);
    void OnDrag(const engine::PointerEvent& dat);

protected:
    void start() override;

private:
    /// One walk step: draw the current progress, then advance the clock.
    void t();
    void Done();
    void takeStarts();

    bool hasStarts_ = false;
};

}  // namespace story
