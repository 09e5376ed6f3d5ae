// The page scroller under simulated drags and wheel turns: forward-only movement up to the
// forward limit, settles that report each page once at their 0.7 s checks, the `active` gate
// and the component's enabled flag, forceStartScroll and programmatic page turns.
#include <gtest/gtest.h>

#include "engine/script/easing.hpp"
#include "game/chapter/page_edges.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;

namespace {

// --- Drag mapping ----------------------------------------------------------------------------

struct MappingCase {
    const char* name;
    MovementDirection direction;
    Vec2 drag;   // pointer movement, canvas units, y up
    Vec2 moved;  // the content's movement
};

class DragMapping : public ChapterTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(DragMapping, OnlyForwardMovesAndNothingEverGoesBack) {
    const MappingCase& c = GetParam();
    PageScroller* s = makeScroller(c.direction, 3);
    drag({0, 0}, c.drag, 4);
    EXPECT_NEAR(contentOf(s).x, c.moved.x, 1e-3);
    EXPECT_NEAR(contentOf(s).y, c.moved.y, 1e-3);

    // Rightward and downward drags never bring the content back.
    for (Vec2 back : {Vec2{200, 0}, Vec2{0, -200}}) {
        drag({0, 0}, back, 4);
        EXPECT_NEAR(contentOf(s).x, c.moved.x, 1e-3);
        EXPECT_NEAR(contentOf(s).y, c.moved.y, 1e-3);
    }
    EXPECT_TRUE(reports.empty());
}

const MappingCase kMappings[] = {
    {"HorizontalLeft", MovementDirection::Horizontal, {-200, 0}, {-200, 0}},
    {"HorizontalUp", MovementDirection::Horizontal, {0, 200}, {-200, 0}},
    {"HorizontalUpLeftTakesTheRise", MovementDirection::Horizontal, {-100, 150}, {-150, 0}},
    {"HorizontalRight", MovementDirection::Horizontal, {200, 0}, {0, 0}},
    {"HorizontalDown", MovementDirection::Horizontal, {0, -200}, {0, 0}},
    {"VerticalUp", MovementDirection::Vertical, {0, 200}, {0, 200}},
    {"VerticalLeft", MovementDirection::Vertical, {-200, 0}, {0, 200}},
    {"VerticalLeftUpTakesTheLeftward", MovementDirection::Vertical, {-150, 100}, {0, 150}},
    {"VerticalDown", MovementDirection::Vertical, {0, -200}, {0, 0}},
    {"VerticalRight", MovementDirection::Vertical, {200, 0}, {0, 0}},
};
INSTANTIATE_TEST_SUITE_P(PageScroller, DragMapping, ::testing::ValuesIn(kMappings),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Settles ---------------------------------------------------------------------------------

using PageScrollerTest = ChapterTest;

TEST_F(PageScrollerTest, ADragStopsAtTheNextPageAndTheSettleReportsIt) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 4);
    drag({250, 0}, {-900, 0});
    EXPECT_FLOAT_EQ(contentOf(s).x, -640);  // the forward limit of this settle
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -640);
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});

    // Idle, the limit stays on the settled page until the next drag begins the next settle.
    drag({250, 0}, {-900, 0});
    EXPECT_FLOAT_EQ(contentOf(s).x, -1280);
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 2}));
    EXPECT_EQ(s->reportedPages(), (std::set<int>{1, 2}));
}

TEST_F(PageScrollerTest, AThreeQuarterDragStaysAndThePageIsReportedAtTheFirstCheckAfterItArrives) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 4);
    press({200, 0});
    step();
    long begin = 0;
    for (int k = 1; k <= 12; ++k) {
        moveTo({200.0f - 40.0f * k, 0});
        step();
        if (k == 1) begin = frame();  // the drag began: the settle checks now and every 21 frames
    }
    release({-280, 0});
    step();
    EXPECT_TRUE(s->waiting());
    EXPECT_NEAR(contentOf(s).x, -480, 1e-3);

    // No spring-back and no completion, through the first check.
    while (frame() < begin + 30) step();
    EXPECT_NEAR(contentOf(s).x, -480, 1e-3);
    EXPECT_TRUE(reports.empty());

    // The next drag continues from there; 3 units short of the page counts as arrived.
    drag({200, 0}, {-157, 0}, 3);
    EXPECT_NEAR(contentOf(s).x, -637, 1e-3);
    while (frame() < begin + 41) step();
    EXPECT_TRUE(reports.empty());
    step();
    EXPECT_EQ(reports, Ints{1});
    EXPECT_EQ(reportFrames, std::vector<long>{begin + 42});
    EXPECT_FLOAT_EQ(contentOf(s).x, -640);  // placed exactly

    // Pending for 0.7 s more.
    while (frame() < begin + 62) step();
    EXPECT_TRUE(s->waiting());
    step();
    EXPECT_FALSE(s->waiting());
}

TEST_F(PageScrollerTest, SettleOffsetShiftsWherePagesRest) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 4);
    s->settleOffset = {-32, 7};  // only the paging axis counts
    drag({250, 0}, {-900, 0});
    stepUntilIdle(s);
    EXPECT_EQ(contentOf(s), (Vec2{-672, 0}));
    EXPECT_EQ(reports, Ints{1});
    EXPECT_EQ(s->pageIndexAt(contentOf(s)), 1);

    s->ScrollToSnapPosition(3, 1);
    stepUntilIdle(s);
    EXPECT_EQ(contentOf(s), (Vec2{-1952, 0}));
    EXPECT_EQ(reports, (Ints{1, 3}));
}

TEST_F(PageScrollerTest, TheLastPageIsTheEndOfTheRange) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 2);
    turnPage(s);
    drag({250, 0}, {-900, 0});
    EXPECT_FLOAT_EQ(contentOf(s).x, -640);
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});
}

TEST_F(PageScrollerTest, AnIndexIsNeverReportedTwice) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 4);
    s->maxDuration = 0.5f;
    turnPage(s);
    EXPECT_EQ(reports, Ints{1});

    s->ScrollToSnapPosition(1, 1);  // a turn to a reported page
    stepUntilIdle(s);
    s->ScrollToSnapPosition(0, 1);  // page 0 is new
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 0}));
    EXPECT_FLOAT_EQ(contentOf(s).x, 0);
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -640);

    turnPage(s);  // a settle on page 1 again
    EXPECT_FLOAT_EQ(contentOf(s).x, -640);
    s->ScrollToSnapPosition(2, 1);
    stepUntilIdle(s);
    s->ScrollToSnapPosition(2, 1);
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 0, 2}));
}

TEST_F(PageScrollerTest, AReportHandlerThatTurnsThePageDoesNotUndoTheTurn) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 5);
    s->maxDuration = 0.5f;
    // A stage that turns on from page 1 to page 3 as soon as page 1 is reported.
    s->m_TargetItemSelected.addListener([s](int i) {
        if (i == 1) s->ScrollToSnapPosition(3, 1);
    });
    s->ScrollToSnapPosition(1, 1);
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 3}));
    EXPECT_FLOAT_EQ(contentOf(s).x, -1920);
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -2560);
}

TEST_F(PageScrollerTest, HiddenWhileASettleIsPendingItSettlesAgainOnceShown) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 4);
    drag({250, 0}, {-300, 0});
    ASSERT_TRUE(s->waiting());
    s->node()->setActive(false);  // stops the settle's routine
    step(30);
    s->node()->setActive(true);
    EXPECT_FALSE(s->waiting());
    drag({250, 0}, {-400, 0});
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});
}

// --- Shifted content ------------------------------------------------------------------------

struct ShiftCase {
    const char* name;
    MovementDirection direction;
    Vec2 shift;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class ShiftedContent : public ChapterTest, public ::testing::WithParamInterface<ShiftCase> {
protected:
    bool horizontal() const { return GetParam().direction == MovementDirection::Horizontal; }
    /// Where page i rests without a shift.
    Vec2 page(int i) const {
        float f = static_cast<float>(i);
        return horizontal() ? Vec2{-640 * f, 0} : Vec2{0, 1024 * f};
    }
    void dragForward(Vec2 by) { drag({0, -300}, by); }
    Vec2 fullPage() const { return horizontal() ? Vec2{-900, 0} : Vec2{0, 1200}; }
    void expectAt(Vec2 got, Vec2 want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-3) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    }
};

TEST_P(ShiftedContent, SettlesAndTurnsRestThePagesShiftedByAsMuch) {
    const ShiftCase& c = GetParam();
    PageScroller* s = makeScroller(c.direction, 5);
    s->maxDuration = 0.5f;
    s->shiftContent(c.shift);
    expectAt(contentOf(s), c.shift, "the content moved");
    expectAt(s->forwardLimit(), c.shift, "the limit went with it");

    dragForward(fullPage());
    expectAt(contentOf(s), page(1) + c.shift, "the drag stops at the shifted page");
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});
    expectAt(contentOf(s), page(1) + c.shift, "the settle keeps the shift");

    s->ScrollToSnapPosition(3, 1);
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 3}));
    expectAt(contentOf(s), page(3) + c.shift, "the turn lands shifted");
    expectAt(s->forwardLimit(), page(4) + c.shift, "the limit one page on, shifted");
    EXPECT_EQ(s->pageIndexAt(contentOf(s)), 3);
}

const ShiftCase kShifts[] = {
    {"HorizontalAlongThePages", MovementDirection::Horizontal, {-32, 0}},
    {"HorizontalAcross", MovementDirection::Horizontal, {0, 85.333f}},
    {"VerticalAcross", MovementDirection::Vertical, {-83.692f, 0}},
    {"VerticalAlongThePages", MovementDirection::Vertical, {0, 40}},
};
INSTANTIATE_TEST_SUITE_P(PageScroller, ShiftedContent, ::testing::ValuesIn(kShifts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageScrollerTest, AShiftAddsToTheScenesSettleOffsetAndMovesASettleOrTurnUnderWay) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 5);
    s->maxDuration = 1;
    s->settleOffset = {-8, 0};
    s->shiftContent({-32, 12});
    EXPECT_EQ(s->settleOffset, (Vec2{-40, 0}));  // only the paging axis counts

    // A settle begun before the shift waits for the shifted page.
    press({200, 0});
    step();
    moveTo({-100, 0});
    step();
    ASSERT_TRUE(s->waiting());
    s->shiftContent({-10, 0});
    for (int k = 1; k <= 6; ++k) {
        moveTo({-100.0f - 100.0f * k, 0});
        step();
    }
    release({-700, 0});
    step();
    EXPECT_FLOAT_EQ(contentOf(s).x, -690);  // -640 - 50: the limit moved with the shift
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});
    EXPECT_EQ(contentOf(s), (Vec2{-690, 12}));

    // A turn under way lands on the shifted page.
    s->ScrollToSnapPosition(2, 1);
    step(10);
    s->shiftContent({-20, 0});
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 2}));
    EXPECT_EQ(contentOf(s), (Vec2{-1350, 12}));
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -1990);
}

// --- The gate --------------------------------------------------------------------------------

enum class Lock { ActiveFlag, ComponentDisabled };

class Gate : public ChapterTest, public ::testing::WithParamInterface<Lock> {
protected:
    void lock(PageScroller* s, bool locked) {
        if (GetParam() == Lock::ActiveFlag)
            s->active = !locked;
        else
            s->setEnabled(!locked);
    }
};

TEST_P(Gate, LockedDragsMoveNothingButAPendingSettleStillReports) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 4);
    press({200, 0});
    step();
    moveTo({-100, 0});
    step();
    EXPECT_TRUE(s->waiting());
    lock(s, true);
    moveTo({-440, 0});  // locked in the middle of the gesture
    step();
    release({-440, 0});
    step();
    EXPECT_NEAR(contentOf(s).x, -300, 1e-3);

    lock(s, false);
    drag({200, 0}, {-340, 0}, 4);  // the pending settle's page arrives
    EXPECT_NEAR(contentOf(s).x, -640, 1e-3);
    lock(s, true);
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});

    // Locked and idle: no movement, no new settle, neither from drags nor from the wheel.
    drag({250, 0}, {-500, 0});
    moveTo({0, 0});
    engine::Input::scroll({0, -5});
    step();
    EXPECT_FALSE(s->waiting());
    EXPECT_FLOAT_EQ(contentOf(s).x, -640);
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -640);

    lock(s, false);
    drag({250, 0}, {-500, 0});
    EXPECT_TRUE(s->waiting());
    EXPECT_NEAR(contentOf(s).x, -1140, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(PageScroller, Gate, ::testing::Values(Lock::ActiveFlag, Lock::ComponentDisabled),
                         [](const auto& info) {
                             return std::string(info.param == Lock::ActiveFlag ? "ActiveFalse" : "Disabled");
                         });

// --- Hand-back and programmatic turns --------------------------------------------------------

TEST_F(PageScrollerTest, ForceStartScrollMovesTheLimitOnePageBeyondTheSettledPage) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 6);
    for (int i = 0; i < 3; ++i) turnPage(s);
    ASSERT_EQ(reports, (Ints{1, 2, 3}));
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -1920);

    // Where the content is does not matter (a screen-shape shift moved it, say).
    s->content->setAnchoredPosition({-1700, 85});
    s->forceStartScroll();
    EXPECT_EQ(s->forwardLimit(), (Vec2{-2560, 85}));
    EXPECT_EQ(contentOf(s), (Vec2{-1700, 85}));
    s->forceStartScroll();
    EXPECT_EQ(s->forwardLimit(), (Vec2{-3200, 85}));
}

// The three ways a panel gives the pages back, whichever way it locked them.
TEST_F(PageScrollerTest, EachHandBackUnlocksEitherLockAndThenLetsTheReaderOnOrTurns) {
    enum class Lock { Gate, Component };
    enum class Way { Unlock, LetDragOn, Turn };
    struct Case {
        Lock lock;
        Way way;
        float contentAfter;  // after the hand-back and a long drag, once idle
        Ints reported;
    } const cases[] = {
        // Unlocked on page 1, a drag settles on page 2; letting the reader on moves the limit one
        // page beyond page 1 at once (the drag reaches page 2); turning glides to page 2 itself.
        {Lock::Gate, Way::Unlock, -1280, {1, 2}},    {Lock::Component, Way::Unlock, -1280, {1, 2}},
        {Lock::Gate, Way::LetDragOn, -1280, {1, 2}}, {Lock::Component, Way::LetDragOn, -1280, {1, 2}},
        {Lock::Gate, Way::Turn, -1920, {1, 2, 3}},   {Lock::Component, Way::Turn, -1920, {1, 2, 3}},
    };
    PageScroller* previous = nullptr;
    for (const Case& c : cases) {
        reports.clear();
        if (previous) previous->node()->setActive(false);
        PageScroller* s = previous = makeScroller(MovementDirection::Horizontal, 5);
        turnPage(s);
        if (c.lock == Lock::Gate)
            s->active = false;
        else
            s->setEnabled(false);
        drag({250, 0}, {-700, 0});
        stepUntilIdle(s);
        ASSERT_FLOAT_EQ(contentOf(s).x, -640) << "locked";
        if (c.way == Way::Unlock) s->handBack();
        if (c.way == Way::LetDragOn) s->handBackAndLetDragOn();
        if (c.way == Way::Turn) s->handBackAndTurnTo(2);
        stepUntilIdle(s);
        EXPECT_TRUE(s->active && s->enabled());
        drag({250, 0}, {-700, 0});
        stepUntilIdle(s);
        EXPECT_FLOAT_EQ(contentOf(s).x, c.contentAfter) << int(c.lock) << " " << int(c.way);
        EXPECT_EQ(reports, c.reported) << int(c.lock) << " " << int(c.way);
    }
}

TEST_F(PageScrollerTest, ScrollToSnapPositionGlidesForMaxDurationWhateverTheArgumentSays) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 6);
    s->maxDuration = 1;
    s->ScrollToSnapPosition(4, 2, engine::Ease::Linear);
    EXPECT_TRUE(s->waiting());
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -2560);

    for (int k = 1; k <= 30; ++k) {
        // A drag during the glide asks for a settle, which is dropped.
        if (k == 5) press({200, 0});
        if (k >= 6 && k <= 8) moveTo({200.0f - 100.0f * (k - 5), 0});
        if (k == 9) release({-100, 0});
        step();
        float expected = -2560 * engine::ease(engine::Ease::InOutCubic, k / 30.0f);
        ASSERT_NEAR(contentOf(s).x, expected, 0.05) << "frame " << k;
        if (k < 30) {
            ASSERT_TRUE(reports.empty()) << "frame " << k;
        }
    }
    EXPECT_EQ(reports, Ints{4});
    EXPECT_FALSE(s->waiting());
    EXPECT_FLOAT_EQ(contentOf(s).x, -2560);
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -3200);
    step(60);
    EXPECT_EQ(reports, Ints{4});

    // Out of the page list: nothing.
    s->ScrollToSnapPosition(6, 1);
    s->ScrollToSnapPosition(-1, 1);
    EXPECT_FALSE(s->waiting());
}

TEST_F(PageScrollerTest, VerticalScrollerTurnsUpward) {
    PageScroller* s = makeScroller(MovementDirection::Vertical, 4);
    EXPECT_FLOAT_EQ(s->snapChildren[2]->anchoredPosition().y, -2048);  // pages laid out downward
    drag({0, -300}, {0, 1200});
    EXPECT_FLOAT_EQ(contentOf(s).y, 1024);
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});

    s->forceStartScroll();
    EXPECT_FLOAT_EQ(s->forwardLimit().y, 2048);
    s->ScrollToSnapPosition(3, 0);
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 3}));
    EXPECT_EQ(contentOf(s), (Vec2{0, 3072}));
    EXPECT_FLOAT_EQ(s->forwardLimit().y, 4096);
}

TEST_F(PageScrollerTest, TheWheelTurnsForwardLikeADrag) {
    PageScroller* s = makeScroller(MovementDirection::Horizontal, 4);
    moveTo({0, 0});
    struct Row {
        Vec2 notches;
        float x;
    } rows[] = {
        {{0, -1}, -64},    // towards the reader: forward, and a settle begins
        {{0, 1}, -64},     // away: nothing
        {{-1, 0}, -64},    // to the left: nothing
        {{1, 0}, -128},    // to the right: forward
        {{0, -20}, -640},  // no further than the limit
    };
    for (const Row& r : rows) {
        engine::Input::scroll(r.notches);
        step();
        EXPECT_TRUE(s->waiting());
        EXPECT_NEAR(contentOf(s).x, r.x, 1e-3) << r.notches.x << ", " << r.notches.y;
    }
    stepUntilIdle(s);
    EXPECT_EQ(reports, Ints{1});
}

}  // namespace

namespace {

// The soft edge of the page being turned in: hidden at rest, fading in as the content leaves a
// resting place and out as it arrives, on the page that is coming; a vertical scroller's edge is
// turned to lie along the page's top.
TEST_F(PageScrollerTest, OnlyThePageBeingTurnedInShowsItsEdgeAndOnlyWhileItMoves) {
    struct Case {
        MovementDirection direction;
        float travelled;  // units from page 0's resting place
        int shown;        // -1: none
        float alpha;
    };
    const Case cases[] = {
        {MovementDirection::Horizontal, 0, -1, 0},   {MovementDirection::Horizontal, 12, 1, 0.5f},
        {MovementDirection::Horizontal, 320, 1, 1},  {MovementDirection::Horizontal, 634, 1, 0.25f},
        {MovementDirection::Horizontal, 640, -1, 0}, {MovementDirection::Horizontal, 700, 2, 1},
        {MovementDirection::Vertical, 500, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travelled);
        const bool horizontal = c.direction == MovementDirection::Horizontal;
        PageScroller* s = makeScroller(c.direction, 4);
        auto* edges = s->node()->addComponent<story::PageEdges>();
        step();
        s->content->setAnchoredPosition(horizontal ? Vec2{-c.travelled, 0} : Vec2{0, c.travelled});
        step();
        for (int i = 0; i < 4; ++i) {
            engine::Image* e = edges->edge(i);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->node()->activeSelf(), i == c.shown) << i;
            EXPECT_FALSE(e->touchTarget);
            if (i == c.shown) {
                EXPECT_NEAR(e->color.a, c.alpha, 1e-4);
            }
            EXPECT_EQ(e->node()->localEulerAngles().z, horizontal ? 0 : -90);
        }
        engine::destroy(s->node());
        step();
    }
}

}  // namespace
