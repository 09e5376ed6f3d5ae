// A page panel in which two figures drift apart and fade under a deepening camera fish-eye while
// the reader plays the speech bubbles of the same page; every event also makes the bubbles grow
// faster. It rides on the hooks that SpeechBubbles adds to the same node on the same page event,
// so bind AddSpeech ahead of AddDrift; it stops when those hooks go. OnDone (called when the
// reader has paged on) relaxes the fish-eye and switches it off; the figures are not put back.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/render/image.hpp"
#include "game/effects/lumora_distortion_fisheye.hpp"
#include "game/panels/speech_bubbles.hpp"

namespace story {

class DriftApart : public engine::Component {
public:
    /// The only page index that arms the panel.
    static constexpr int kArmingPage = 1;
    /// Where the figures drift to (anchored positions) and the colour they tend to.
    static constexpr engine::Vec2 leftDest{-188.01f, -208};
    static constexpr engine::Vec2 rightDest{59, -139.5f};
    static constexpr engine::Color fade{1, 1, 1, 0.2f};
    /// The fish-eye's distortion when armed and after the release, and the depth it tends to.
    static constexpr float kRestDistortion = 0.5f;
    static constexpr float kDeepDistortion = 0.763f;
    static constexpr float kReleaseSeconds = 0.2f;
    /// What every event adds to this panel's speed and to the bubbles' speed.
    static constexpr float kSpeedStep = 0.001f;
    static constexpr float kBubbleSpeedStep = 0.1f;

    engine::Ref<Lumora_Distortion_FishEye> fishEye;
    engine::Ref<SpeechBubbles> speech;
    /// Drift share per event, per second of frame time; grows with every event.
    float speed = 0.0001f;
    engine::Ref<engine::Image> left;
    engine::Ref<engine::Image> right;
    /// Set once the panel has been armed.
    bool addedSpeech = false;

    /// Arms the panel on page 1, once: joins the node's scroll and drag hooks, turns the
    /// fish-eye on at its rest distortion.
    void AddDrift(int i);
    void onScroll(const engine::PointerEvent& dta);
    void OnDrag(const engine::PointerEvent& dat);
    /// Eases the fish-eye back to its rest distortion and switches it off; nothing when it is off.
    void OnDone();

private:
    /// One drift step.
    void t();
};

}  // namespace story
