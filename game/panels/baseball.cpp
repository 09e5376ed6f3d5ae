#include "game/panels/baseball.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/script/tween.hpp"
#include "engine/ui/free_scroll_view.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

void Baseball::update() {
    currTime += world().clock().deltaTime();
    if (currTime < delay) return;
    pitch();
}

void Baseball::pitch() {
    if (engine::Animator* p = pitcher.get()) p->setTrigger("throw");
    currTime = 0;
    Node* ball = baseball.get();
    if (!ball) return;
    ball->setActive(true);
    ball->setLocalScale({0, 0, 0});
    ball->setAnchoredPosition(startBaseball);

    engine::Ref<Baseball> self(this);
    engine::Ref<Node> ballRef(ball);
    // Owned by the page node, so a ball in flight flies on after a hit disables this component.
    engine::tween(node(), 0, 1, kFlight)
        .delay(kWindUp)
        .ease(engine::Ease::InQuad)
        .onUpdate([self, ballRef](float v) {
            Node* b = ballRef.get();
            if (!b || !self) return;
            if (!self->hit) {
                float s = kNearScale + (kFarScale - kNearScale) * v;
                b->setLocalScale({s, s, s});
                b->setAnchoredPosition(Vec2::lerp(startBaseball, targetBaseball, v));
            } else {
                float dt = self->world().clock().deltaTime();
                float s = engine::lerpClamped(b->localScale().x, kHitScale, dt);
                b->setLocalScale({s, s, s});
                b->setAnchoredPosition(Vec2::lerp(b->anchoredPosition(), hitBaseball, dt));
            }
        })
        .onComplete([ballRef] {
            if (Node* b = ballRef.get()) b->setActive(false);
        });
}

void Baseball::ButtonHit() {
    // The swing plays on every press, hit or not.
    if (engine::Animator* h = hitter.get()) h->setTrigger("hit");
    Node* ball = baseball.get();
    if (!ball) return;
    float y = ball->anchoredPosition().y;
    if (y > targetY - range && y < targetY + range) engine::startRoutine(this, doneHit());
}

engine::Routine Baseball::doneHit() {
    // No further throw; the ball in flight goes on along its pitch for now.
    setEnabled(false);
    co_await engine::wait(kHitTurn);
    hit = true;
    co_await engine::wait(kHandBack);
    PageScroller* scroller = pageScrollerAbove(node(), kScrollerLevels);
    if (!scroller) co_return;
    scroller->handBackAndTurnTo(node()->siblingIndex() + 1);
}

void Baseball::valuechanged(Vec2) {
    Node* p = pan.get();
    if (!p) return;
    // Once locked the picture stays in its corner, even while a drag or a glide that began
    // before the lock still pushes the scroll view.
    if (locked) {
        p->setAnchoredPosition(targetPan);
        return;
    }
    Vec2 at = p->anchoredPosition();
    if (!(at.x < targetPan.x + 5 && at.y > targetPan.y - 5)) return;
    locked = true;
    p->setAnchoredPosition(targetPan);
    engine::Ref<engine::Image> image = p->getComponent<engine::Image>();
    if (image) image->touchTarget = false;
    engine::startRoutine(this, destroyScroll(image));
}

engine::Routine Baseball::destroyScroll(engine::Ref<engine::Image> pImg) {
    co_await engine::wait(kPanSettle);
    if (Node* p = pan.get())
        if (Node* viewport = p->parent())
            if (auto* view = viewport->getComponent<engine::FreeScrollView>()) engine::destroy(view);
    if (pImg) pImg->touchTarget = true;
}

}  // namespace story
