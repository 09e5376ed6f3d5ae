/*
 * Moves two figures by input events instead of by frames: OnScroll and OnDrag both run one step,
 * t(), which draws at the current clock and then advances it. The start positions must be read
 * before the first draw, because a step overwrites the positions they come from; hasStarts_ makes
 * sure that happens once, from start() or from an early event.
 */
#include "game/panels/walk.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input_hook.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

void Walk::takeStarts() {
    if (engine::Image* s = sleepy.get()) sleepyStart = s->node()->anchoredPosition();
    if (engine::Image* s = sporty.get()) sportyStart = s->node()->anchoredPosition();
    hasStarts_ = true;
}

void Walk::start() {
    if (!hasStarts_) takeStarts();
}

void Walk::OnScroll(const engine::PointerEvent&) { t(); }
void Walk::OnDrag(const engine::PointerEvent&) { t(); }

void Walk::t() {
    // Input dispatched in the panel's first frame comes before its start: read the starts now,
    // or the figures would be drawn from the origin.
    if (!hasStarts_) takeStarts();
    // Not capped at 1. At currTime 0.75 p is 0.5, so the colour blends, which use 2 * p, have
    // already reached white.
    float p = currTime / kWalkSeconds;
    engine::Image* a = sporty.get();
    engine::Image* b = sleepy.get();
    if (a) {
        a->color = engine::Color::lerp(clear, engine::Color::white(), 2 * p);
        a->node()->setAnchoredPosition(engine::Vec2::lerp(sportyStart, dest, p));
        float s = engine::lerpClamped(1, kSportyScale, p);
        a->node()->setLocalScale({s, s, 0});
    }
    if (b) {
        b->color = engine::Color::lerp(clear2, engine::Color::white(), 2 * p);
        b->node()->setAnchoredPosition(engine::Vec2::lerp(sleepyStart, sleepyDest, p));
        float s = engine::lerpClamped(1, kSleepyScale, p);
        b->node()->setLocalScale({s, s, 0});
    }
    // Only heights are compared, and from one side: sporty must be above 527 and sleepy below 417.
    // With either image unset the walk never finishes.
    if (a && b && a->node()->anchoredPosition().y > dest.y - kArrival &&
        b->node()->anchoredPosition().y < sleepyDest.y + kArrival)
        Done();
    // With speed 0.5 and a frame of 1/60 s an event adds about 0.0083, so some 180 events cover
    // the 1.5 s. Two events in one frame advance it twice.
    currTime += world().clock().deltaTime() * speed;
}

void Walk::Done() {
    if (auto* hook = getComponent<engine::InputHook>()) engine::destroy(hook);
    if (PageScroller* scroller = pageScrollerAbove(node(), kScrollerLevels)) scroller->handBack();
}

}  // namespace story
