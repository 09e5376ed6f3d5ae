/*
 * Moves pictures from one width right of their goal to the goal, each in turn, driven by input
 * events. start() records the goals and shifts the pictures out; both event handlers feed t(),
 * which moves the picture at currIndex and goes on to the next. After the last one Done() drops
 * the input hook and, after a delay, the scroller gets control back.
 */
#include "game/chapter/scroll_in.hpp"

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/input/input_hook.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

void ScrollIn::start() {
    goals.assign(scrollTransforms.size(), 0);
    for (size_t k = 0; k < scrollTransforms.size(); ++k) {
        engine::Node* p = scrollTransforms[k].get();
        if (!p) continue;
        engine::Vec2 pos = p->anchoredPosition();
        goals[k] = pos.x;
        p->setAnchoredPosition({pos.x + p->size().x, pos.y});
    }
}

void ScrollIn::OnScroll(const engine::PointerEvent& dat) {
    t(dat.scrollDelta.x != 0 ? dat.scrollDelta.x : dat.scrollDelta.y);
}

void ScrollIn::onDrag(const engine::PointerEvent& dat) { t(dat.delta.x != 0 ? dat.delta.x : dat.delta.y); }

void ScrollIn::t(float delta) {
    // Nothing to slide before the first frame read the goals, or once every picture is in.
    if (currIndex >= static_cast<int>(goals.size())) return;
    engine::Node* p = scrollTransforms[static_cast<size_t>(currIndex)].get();
    if (!p) return;
    float g = goals[static_cast<size_t>(currIndex)];
    float w = p->size().x;
    float f = engine::clamp01(currTime / maxTime);
    float y = p->anchoredPosition().y;
    p->setAnchoredPosition({g + w - w * f, y});
    // The position above lags one event behind the progress.
    currTime += std::fabs(delta) * world().clock().deltaTime();
    // Snaps the last 3 units: a picture 600 wide lands once f passes 0.995. Progress restarts at 0
    // for the next one.
    if (p->anchoredPosition().x < g + 3) {
        p->setAnchoredPosition({g, y});
        ++currIndex;
        currTime = 0;
        if (currIndex >= static_cast<int>(goals.size())) Done();
    }
}

void ScrollIn::Done() {
    if (auto* hook = getComponent<engine::InputHook>()) engine::destroy(hook);
    engine::startRoutine(this, enableScrollSnap());
}

engine::Routine ScrollIn::enableScrollSnap() {
    co_await engine::wait(kHandBackDelay);
    auto* scroller = pageScrollerAbove(node(), kScrollerLevels);
    if (!scroller) co_return;
    scroller->handBackAndLetDragOn();
}

}  // namespace story
