// The page scroller: a one-way page turner that holds a chapter's full-screen pages.
// Put it on a rect node with the pages under its `content`; the reader drags (or scrolls) the
// content forward only, one page at a time, and each page dragged fully into place is reported
// once through m_TargetItemSelected. Gates lock it with `active` (or by disabling it); panels
// hand it back in one of three ways: handBack(), handBackAndLetDragOn(), handBackAndTurnTo(i).
// It has no elastic ends and
// simulates no flings: a drag moves the content exactly with the finger, up to the forward limit.
#pragma once

#include <set>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/signal.hpp"
#include "engine/data/contract.hpp"
#include "engine/input/receivers.hpp"
#include "engine/script/easing.hpp"
#include "engine/script/routine.hpp"
#include "engine/script/tween.hpp"

namespace story {

enum class MovementDirection { Horizontal, Vertical };

/// Layout and positions. Page i sits in `content` at anchored x = 640 * i (horizontal) or
/// anchored y = -1024 * i (vertical); its other coordinate is left as the scene wrote it. So the
/// content shows page i at anchored x = -640 * i (horizontal) or y = 1024 * i (vertical), from
/// the content's origin; page i rests there plus the settle offset on the paging axis, both when
/// a drag settles and when a programmatic turn lands ("page i's position" below). The pages are
/// laid out when the scroller wakes and again on its first frame; an empty `snapChildren` is
/// filled with the content's children, in order.
///
/// Page index of a position: the nearest page position, kept within the page list. A settle
/// aims at the page after the one the content shows, which for a content at rest is the next
/// page beyond it.
///
/// Scroll wheel: a scroll is a drag step from where the content is, the wheel's notches taken as
/// a pointer movement of `scrollSensitivity` units each (rolling towards the reader, or to the
/// right, turns forward).
class PageScroller : public engine::Component, public engine::DragReceiver, public engine::ScrollReceiver {
public:
    /// The page pitch: the design page size.
    static constexpr float kPageWidth = 640;
    static constexpr float kPageHeight = 1024;
    /// How often a pending settle looks whether its page has arrived, and how long it stays
    /// pending after reporting.
    static constexpr float kSettleCheck = 0.7f;
    /// A page counts as arrived within this many units of its place.
    static constexpr float kSettleTolerance = 5;

    /// The pages; index 0 is the first page.
    std::vector<engine::Ref<engine::Node>> snapChildren;
    MovementDirection movementDirection = MovementDirection::Horizontal;
    /// The rect node that holds the pages; the scroller moves its anchored position.
    engine::Ref<engine::Node> content;
    /// The gate: while false, drags and scrolls neither move the content nor start a settle.
    bool active = true;
    /// The page-settled event: a page index, at most once per index.
    engine::Signal<int> m_TargetItemSelected;
    /// Seconds of a programmatic page turn.
    float maxDuration = 1;
    /// Added, on the paging axis, to where every page rests (a drag settles on it, a turn lands
    /// on it); the other coordinate is ignored.
    engine::Vec2 settleOffset{};
    /// Canvas units a notch of the scroll wheel moves the content.
    float scrollSensitivity = 64;

    /// Moves the forward limit one page beyond the previous limit; the content stays.
    void forceStartScroll();

    // How a panel that locked the pages gives them back: one operation for each way.
    /// Unlock only: `active` on and the component enabled, whichever of the two locked it.
    void handBack();
    /// Unlock and let the reader drag on to the next page (handBack, then forceStartScroll).
    void handBackAndLetDragOn();
    /// Unlock and turn the page for the reader: handBack, then turnTo(index).
    void handBackAndTurnTo(int index);
    /// A programmatic turn to page `index`, timed by the scroller's own `maxDuration`.
    void turnTo(int index) { ScrollToSnapPosition(index, maxDuration); }
    /// Turns to page `index` over `maxDuration` seconds, ease-in-out cubic, whatever `duration`
    /// and `interpolator` say; reports the page (if new) and leaves the limit one page beyond.
    /// An index outside the page list does nothing. A new turn replaces one under way.
    void ScrollToSnapPosition(int index, float duration,
                              engine::Ease interpolator = engine::Ease::InOutCubic);
    /// Moves the content by `by`, and with it the forward limit and, on the paging axis, the
    /// settle offset, so that every later settle and turn rests the pages shifted by as much (a
    /// settle, turn or drag under way follows too). For code that centres the pages on the
    /// screen; writing the content's position directly would be undone by the next settle.
    void shiftContent(engine::Vec2 by);

    /// Lays the pages out at the pitch (filling `snapChildren` from the content when empty).
    void layoutPages();

    int pageCount() const { return static_cast<int>(snapChildren.size()); }
    /// The pages as the scroller will have them once it wakes: `snapChildren`, or the content's
    /// children when that is empty (what a scene check sees before anything runs).
    std::vector<engine::Node*> pages() const;

    /// For `story --check`: a content to hold the pages, and a page list, when a scene writes one,
    /// that is the content's children in order (leave it out: it is derived from them).
    static void checkScene(const PageScroller& scroller, engine::ContractReport& report);
    /// Where page `index` rests: the content's coordinate on the paging axis.
    float pagePosition(int index) const;
    /// The page nearest to a content position (see above).
    int pageIndexAt(engine::Vec2 contentPosition) const;
    /// The content's forward limit: dragging never takes the content beyond it.
    engine::Vec2 forwardLimit() const { return limit_; }
    /// True while a settle or a programmatic page turn is pending.
    bool waiting() const { return waiting_; }
    /// Every index reported so far; never cleared.
    const std::set<int>& reportedPages() const { return reported_; }

    void onBeginDrag(const engine::PointerEvent& e) override;
    void onDrag(const engine::PointerEvent& e) override;
    void onEndDrag(const engine::PointerEvent& e) override;
    void onScroll(const engine::PointerEvent& e) override;

protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    bool horizontal() const { return movementDirection == MovementDirection::Horizontal; }
    bool takesInput() const;
    engine::Vec2 toLocal(engine::Vec2 canvasPoint) const;
    /// The content's move for a pointer movement (local units, y up): forward or nothing.
    engine::Vec2 forwardMove(engine::Vec2 pointerMove) const;
    /// Moves the content towards `candidate`, forward only and never past the limit.
    void moveForward(engine::Vec2 candidate);
    void beginDrag(engine::Vec2 pointerLocal);
    void startSettle();
    bool reached(engine::Vec2 snap) const;
    void place(engine::Vec2 snap);
    void report(int index);
    /// The settle: checks now and every 0.7 s until the content reaches `snap`, then reports its
    /// page and stays pending 0.7 s more.
    engine::Routine wait(engine::Vec2 snap);

    engine::Vec2 limit_{};
    /// Where the pending settle waits for the content, and the glide of a turn under way.
    engine::Vec2 settleTarget_{};
    float glideFrom_ = 0;
    float glideTarget_ = 0;
    bool waiting_ = false;
    std::set<int> reported_;
    bool dragging_ = false;
    engine::Vec2 pointerStart_{};
    engine::Vec2 contentStart_{};
    engine::RoutineHandle settle_;
    engine::TweenHandle glide_;
    int glideSerial_ = 0;
};

/// The page scroller on the node `levels` above `node`, or null: a page sits two levels below
/// its scroller (page, content, scroller), a thing on a page three. Panels find the scroller
/// they hand back to this way.
PageScroller* pageScrollerAbove(engine::Node* node, int levels);

/// The contract of a panel or gate that finds its scroller that way: a PageScroller on the node
/// `levels` above the component's node. Panels name their distance `kScrollerLevels`:
///   types.add<Walk>("Walk").contract(scrollerAboveContract<Walk>);
void checkScrollerAbove(const engine::Component& c, int levels, engine::ContractReport& report);
template <class T>
void scrollerAboveContract(const T& c, engine::ContractReport& report) {
    checkScrollerAbove(c, T::kScrollerLevels, report);
}

}  // namespace story
