/*
 * Lets the reader's own scrolling and dragging pull two figures apart: each such event moves and
 * fades them a step, deepens the fish-eye distortion and changes the speed used by the next event.
 * AddDrift has to run first, since it adds the listeners and switches the effect on; OnDone eases
 * the distortion back and switches it off.
 */
#include "game/panels/drift_apart.hpp"

#include "engine/core/world.hpp"
#include "engine/input/input_hook.hpp"
#include "engine/script/tween.hpp"

namespace story {

namespace {
// `f` is a share of the distance still left: at 0.1, a figure 100 units away moves 10, then 9.
void drift(engine::Image* figure, engine::Vec2 goal, float f) {
    if (!figure) return;
    engine::Node* n = figure->node();
    n->setAnchoredPosition(engine::Vec2::lerp(n->anchoredPosition(), goal, f));
    figure->color = engine::Color::lerp(figure->color, DriftApart::fade, f);
}
}  // namespace

void DriftApart::AddDrift(int i) {
    if (i != kArmingPage || addedSpeech) return;
    // Keeps the listeners from being added twice, which would run t() twice per event. It is set
    // before the hook is looked up, so the hook must exist by this call.
    addedSpeech = true;
    // The hooks are the speech bubbles' own, added by the same page event just before.
    auto* hook = getComponent<engine::InputHook>();
    if (!hook) return;
    engine::Ref<DriftApart> self(this);
    if (auto* scroll = hook->entry(engine::InputHookKind::Scroll))
        scroll->addListener([self](const engine::PointerEvent& e) {
            if (self) self->onScroll(e);
        });
    if (auto* drag = hook->entry(engine::InputHookKind::Drag))
        drag->addListener([self](const engine::PointerEvent& e) {
            if (self) self->OnDrag(e);
        });
    if (Lumora_Distortion_FishEye* eye = fishEye.get()) {
        eye->setEnabled(true);
        eye->setDistort(kRestDistortion);
    }
}

void DriftApart::onScroll(const engine::PointerEvent&) { t(); }
void DriftApart::OnDrag(const engine::PointerEvent&) { t(); }

void DriftApart::t() {
    float f = world().clock().deltaTime() * speed;
    drift(left.get(), leftDest, f);
    drift(right.get(), rightDest, f);
    // Half the figures' share, so the distortion trails behind them.
    if (Lumora_Distortion_FishEye* eye = fishEye.get())
        eye->setDistort(engine::lerpClamped(eye->Distortion, kDeepDistortion, f * 0.5f));
    if (SpeechBubbles* s = speech.get()) s->speed += kBubbleSpeedStep;
    // Changed after use, so it first counts on the next event.
    speed += kSpeedStep;
}

void DriftApart::OnDone() {
    Lumora_Distortion_FishEye* eye = fishEye.get();
    // An effect that is off has nothing to ease back, so a call after the release has ended does
    // nothing.
    if (!eye || !eye->enabled()) return;
    engine::Ref<Lumora_Distortion_FishEye> target(eye);
    // Starts from the current distortion, so the picture does not jump.
    engine::tween(node(), eye->Distortion, kRestDistortion, kReleaseSeconds)
        .ease(engine::Ease::OutQuad)
        .onUpdate([target](float v) {
            if (target) target->setDistort(v);
        })
        .onComplete([target] {
            if (target) target->setEnabled(false);
        });
}

}  // namespace story
