#include "game/panels/scissor.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/animator.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/effects/glintra_heat.hpp"
#include "game/panels/pointer_on_canvas.hpp"

namespace story {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

void Scissor::start() {
    main = engine::Camera::main();
    if (engine::Image* front = scisFront.get()) startY = front->node()->anchoredPosition().y;
}

void Scissor::setAnimators(bool on) {
    for (engine::Image* image : {scisFront.get(), scisBack.get()})
        if (image)
            if (auto* animator = image->node()->getComponent<engine::Animator>()) animator->setEnabled(on);
}

void Scissor::BeginDrag(const engine::PointerEvent&) { setAnimators(true); }

float Scissor::progress() const {
    engine::Image* front = scisFront.get();
    if (!front) return 0;
    float span = destination.y - startY;
    // A start at the finishing height leaves nothing to cut: no progress rather than a division by 0.
    if (span == 0) return 0;
    return (front->node()->anchoredPosition().y - startY) / span;
}

void Scissor::Drag(const engine::PointerEvent&) {
    std::optional<Vec3> pointer = pointerOnCanvas(*node(), main.get());
    if (!pointer) return;
    engine::Node* scissors = node();
    Vec3 here = scissors->worldPosition();
    // Only upward or downward: the goal keeps the scissors' own horizontal position. The pace is
    // the frame time alone, so each drag event closes that share of the gap and the blades trail.
    Vec2 goal{here.x, pointer->y};
    Vec2 moved = Vec2::lerp(here.xy(), goal, world().clock().deltaTime());
    scissors->setWorldPosition(Vec3(moved, 0));

    if (engine::Image* back = scisBack.get()) {
        engine::Node* b = back->node();
        b->setWorldPosition(Vec3(b->worldPosition().x, moved.y, 0));
    }

    float f = progress();
    // Vec3::lerp and Color::lerp clamp f: no over-rotation or over-darkening past the finish.
    if (engine::Image* left = pola1.get()) left->node()->setLocalEulerAngles(Vec3::lerp({}, leftTarget, f));
    if (engine::Image* right = pola2.get())
        right->node()->setLocalEulerAngles(Vec3::lerp({}, rightTarget, f));
    if (engine::Image* background = bg.get()) background->color = Color::lerp(Color::white(), black, f);
}

void Scissor::Drop(const engine::PointerEvent&) {
    if (finished) return;
    setAnimators(false);
    if (node()->anchoredPosition().y > destination.y) {
        finished = true;
        engine::startRoutine(this, done());
    }
}

engine::Routine Scissor::done() {
    // Removing the haze takes its material off the scissor image.
    if (auto* heat = getComponent<Glintra_Heat>()) engine::destroy(heat);
    if (engine::Image* front = scisFront.get()) front->touchTarget = false;
    co_await engine::wait(kReleaseDelay);
    PageScroller* scroller = pageScrollerAbove(node(), kScrollerLevels);
    if (!scroller) co_return;
    scroller->handBackAndLetDragOn();
}

}  // namespace story
