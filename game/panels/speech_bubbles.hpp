// A page panel of speech bubbles that the reader grows one at a time by scrolling or dragging on
// the page; a full-grown bubble floats up and fades, the next one starts, and after the last the
// page scroller (the page's grandparent) is handed back with `active` = true. Put it on the page
// node, bind AddSpeech to the scroller's page-settled event and lock the page with a gate.
// It does not lock the scroller itself, and the size or direction of the input plays no part.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/input/pointer_event.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/script/routine.hpp"

namespace story {

class SpeechBubbles : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on its page).
    static constexpr int kScrollerLevels = 2;
    /// The only page index that arms the panel.
    static constexpr int kArmingPage = 1;
    /// A bubble is full-grown once its horizontal scale is above this.
    static constexpr float kFullScale = 0.99f;
    /// A full-grown bubble is held this long, then rises `kRise` units while it fades out.
    static constexpr float kHoldSeconds = 0.2f;
    static constexpr float kFadeSeconds = 1;
    static constexpr float kRise = 40;

    /// The bubbles in the order shown; all but the first inactive in the scene.
    std::vector<engine::Ref<engine::FadeGroup>> bubbles;
    /// The bubble now growing or fading.
    int currentBubble = 0;
    /// Share of the remaining growth per event, per second of frame time; raised by DriftApart.
    float speed = 14;
    /// Set while the current bubble is held and fading (input is ignored), and after the last.
    bool fading = false;
    /// Set once the input hooks have been added.
    bool addedSpeech = false;

    /// Arms the panel on page 1, once: adds a drag and a scroll hook to this node.
    void AddSpeech(int i);
    void onScroll(const engine::PointerEvent& dta);
    void OnDrag(const engine::PointerEvent& dat);

protected:
    void start() override;

private:
    /// One growth step of the current bubble.
    void t();
    engine::Routine fade(engine::Ref<engine::FadeGroup> curr);
    /// Hands the scroller back and removes the hooks (with whatever else was joined to them).
    void Done();
    engine::FadeGroup* bubbleAt(int index) const;
};

}  // namespace story
