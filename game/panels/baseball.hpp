// The baseball panel: pan a picture to its corner, then hit a pitch. Put it, disabled, on a page
// node (scroller -> content -> page); the stage enables it when the page is reached and clears
// the scroller's `active` at the same moment. While enabled, the pitcher throws every 3.5 s (the
// first 2.5 s after enabling) and the ball grows as it comes down; ButtonHit (the swing button's
// click) swings, and a swing while the ball is between heights 135 and 205 hits it: the pitching
// stops, the ball flies off and 1 s later the scroller opens and turns to the next page.
// valuechanged (the free scroll view's change event) locks the pan once it is past (-410, 784.4)
// and removes the scroll view 0.8 s later. The two run side by side; neither waits for the other.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/script/routine.hpp"
#include "engine/ui/animator.hpp"

namespace story {

class Baseball : public engine::Component {
public:
    /// The page scroller it hands back to is this many levels up (it sits on its page).
    static constexpr int kScrollerLevels = 2;
    /// Where the pan locks, as its anchored position; it locks within 5 units past it.
    static constexpr engine::Vec2 targetPan{-415, 789.4f};
    /// The hit window: the ball's anchored height strictly between targetY - range and targetY + range.
    static constexpr float targetY = 170;
    static constexpr float range = 35;
    /// A pitch flies from startBaseball to targetBaseball; a hit ball heads for hitBaseball.
    static constexpr engine::Vec2 targetBaseball{-63, -496};
    static constexpr engine::Vec2 startBaseball{1, 205};
    static constexpr engine::Vec2 hitBaseball{93, 720};
    /// Seconds between throws.
    static constexpr float delay = 3.5f;
    /// A throw: the ball waits unseen, then flies, growing from the first scale to the second.
    static constexpr float kWindUp = 0.5f;
    static constexpr float kFlight = 1.3f;
    static constexpr float kNearScale = 0.87f;
    static constexpr float kFarScale = 2.49f;
    static constexpr float kHitScale = 0.6f;
    /// After a hit: seconds until the ball turns onto the hit path, then until the page turns.
    static constexpr float kHitTurn = 0.3f;
    static constexpr float kHandBack = 0.7f;
    /// Seconds the locked pan keeps its scroll view, untouchable.
    static constexpr float kPanSettle = 0.8f;

    /// The pan picture: the content of the free scroll view on its parent.
    engine::Ref<engine::Node> pan;
    /// The ball.
    engine::Ref<engine::Node> baseball;
    /// The batter, answering "hit", and the pitcher, answering "throw".
    engine::Ref<engine::Animator> hitter;
    engine::Ref<engine::Animator> pitcher;

    /// Seconds since the last throw; starts at 1, so the first throw comes 2.5 s after enabling.
    float currTime = 1;
    /// Set 0.3 s after a hit: the ball in flight turns onto the hit path.
    bool hit = false;

    /// The swing button: the batter swings, and inside the window the ball is hit.
    void ButtonHit();
    /// The free scroll view moved: past its corner the pan locks.
    void valuechanged(engine::Vec2 value);

    /// True once the pan has locked.
    bool panLocked() const { return locked; }

protected:
    /// The pitching clock.
    void update() override;

private:
    void pitch();
    engine::Routine doneHit();
    engine::Routine destroyScroll(engine::Ref<engine::Image> pImg);

    bool locked = false;
};

}  // namespace story
