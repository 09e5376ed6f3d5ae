/*
 * Moves the book with the pointer until a drop close to its place is accepted, then hands the page
 * back to the scroller. Drag sets the world position, while Drop tests and sets the anchored one;
 * `finished` keeps a second drop from starting the release again.
 */
#include "game/panels/book.hpp"

#include <cmath>

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/effects/glintra_heat.hpp"
#include "game/panels/pointer_on_canvas.hpp"

namespace story {

void Book::start() { main = engine::Camera::main(); }

void Book::enableOn(int i) {
    if (i == 1) node()->setActive(true);
}

void Book::Drag(const engine::PointerEvent&) {
    // With no canvas point for the pointer, the book stays where it was.
    if (std::optional<engine::Vec3> pointer = pointerOnCanvas(*node(), main.get()))
        node()->setWorldPosition(*pointer);
}

void Book::Drop(const engine::PointerEvent&) {
    if (finished) return;
    engine::Image* image = book.get();
    if (!image) return;
    engine::Node* n = image->node();
    engine::Vec2 at = n->anchoredPosition();
    // A drop at (-12, 35) is 39 and 59 away and counts; at x = -11 the distance is 40 and it does
    // not.
    if (!(std::abs(at.x - destination.x) < kReachX && std::abs(at.y - destination.y) < kReachY)) return;
    finished = true;
    n->setAnchoredPosition(destination);
    engine::startRoutine(this, done());
}

engine::Routine Book::done() {
    // Removing the haze takes its material off the book image.
    if (auto* heat = getComponent<Glintra_Heat>()) engine::destroy(heat);
    // Drag does not look at `finished`, so the image has to stop taking touches or the book could
    // be pulled out again.
    if (engine::Image* image = book.get()) image->touchTarget = false;
    co_await engine::wait(kReleaseDelay);
    engine::Ref<PageScroller> scroller = pageScrollerAbove(node(), kScrollerLevels);
    if (!scroller) co_return;
    scroller->handBack();
    // The turn waits a frame after the hand-back; the scroller may be gone by then, so it is
    // tested again.
    co_await engine::nextFrame();
    if (!scroller) co_return;
    scroller->turnTo(1);
}

}  // namespace story
