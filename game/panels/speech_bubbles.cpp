/*
 * Grows the current bubble a little on each scroll or drag event, and once it is nearly full size
 * runs a hold, rise and fade before moving to the next. Both kinds of input end in the same step
 * function. `currentBubble` picks the bubble and `fading` shuts input out from the moment one is
 * full-grown until its successor is ready. After the last bubble the flag stays set and Done ends
 * the play.
 */
#include "game/panels/speech_bubbles.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input_hook.hpp"
#include "engine/script/tween.hpp"
#include "game/chapter/page_scroller.hpp"

namespace story {

namespace {
// Scaling to zero before activating keeps the bubble from appearing at its scene size.
void showEmpty(engine::Node* bubble) {
    bubble->setLocalScale({0, 0, 0});
    bubble->setActive(true);
}
}  // namespace

engine::FadeGroup* SpeechBubbles::bubbleAt(int index) const {
    if (index < 0 || index >= static_cast<int>(bubbles.size())) return nullptr;
    return bubbles[static_cast<size_t>(index)].get();
}

void SpeechBubbles::start() {
    if (engine::FadeGroup* b = bubbleAt(currentBubble)) showEmpty(b->node());
}

void SpeechBubbles::AddSpeech(int i) {
    if (i != kArmingPage || addedSpeech) return;
    addedSpeech = true;
    auto* hook = node()->addComponent<engine::InputHook>();
    engine::Ref<SpeechBubbles> self(this);
    hook->addEntry(engine::InputHookKind::Drag).addListener([self](const engine::PointerEvent& e) {
        if (self) self->OnDrag(e);
    });
    hook->addEntry(engine::InputHookKind::Scroll).addListener([self](const engine::PointerEvent& e) {
        if (self) self->onScroll(e);
    });
}

void SpeechBubbles::onScroll(const engine::PointerEvent&) { t(); }
void SpeechBubbles::OnDrag(const engine::PointerEvent&) { t(); }

void SpeechBubbles::t() {
    if (fading) return;
    engine::FadeGroup* bubble = bubbleAt(currentBubble);
    if (!bubble) return;
    engine::Node* n = bubble->node();
    // Every event counts the same: only the frame time and the speed set the step.
    float f = engine::clamp01(world().clock().deltaTime() * speed);
    engine::Vec3 s = n->localScale();
    float x = engine::lerp(s.x, 1, f);
    float y = engine::lerp(s.y, 1, f);
    n->setLocalScale({x, y, 0});
    // The steps shrink as the scale nears 1, so the test sits just below it. At speed 14 and 1/60
    // s frames f is about 0.233: from zero the scale goes 0.233, 0.412 and so on, passing 0.99 on
    // the 18th event.
    if (x > kFullScale) {
        // Set before the routine starts, so events arriving during the hold can't start a second
        // fade.
        fading = true;
        engine::startRoutine(this, fade(bubble));
    }
}

engine::Routine SpeechBubbles::fade(engine::Ref<engine::FadeGroup> curr) {
    if (!curr) co_return;
    engine::Ref<engine::Node> bbl(curr->node());
    float yPos = bbl->anchoredPosition().y;
    co_await engine::wait(kHoldSeconds);
    engine::Ref<SpeechBubbles> self(this);
    engine::tween(node(), 0, 1, kFadeSeconds)
        .ease(engine::Ease::OutQuad)
        .onUpdate([bbl, curr, yPos](float v) {
            if (!bbl || !curr) return;
            // The height is worked out from the saved start, not added to the last one, so frames
            // don't accumulate: v = 0.5 gives yPos + 20.
            bbl->setAnchoredPosition({bbl->anchoredPosition().x, yPos + kRise * v});
            curr->alpha = 1 - v;
        })
        .onComplete([self, bbl] {
            if (bbl) bbl->setActive(false);
            if (!self) return;
            ++self->currentBubble;
            if (self->currentBubble >= static_cast<int>(self->bubbles.size())) {
                self->Done();
                return;
            }
            if (engine::FadeGroup* next = self->bubbleAt(self->currentBubble)) showEmpty(next->node());
            self->fading = false;
        });
}

void SpeechBubbles::Done() {
    if (PageScroller* scroller = pageScrollerAbove(node(), kScrollerLevels)) scroller->handBack();
    // The hooks go even without a scroller, so nothing joined to them outlives the panel's play.
    if (auto* hook = getComponent<engine::InputHook>()) engine::destroy(hook);
}

}  // namespace story
