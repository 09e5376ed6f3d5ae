// Walk on page 1, its hooks set up as the scene sets them and the scroller switched off when the
// page is reached: the first event drawn at p = 0, colours settled from half way, the finishing
// test with figures that start past their thresholds, and nothing after the release.
#include "game/panels/walk.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/game/panels/scroll/scroll_panel_fixture.hpp"

using namespace scrolltest;
using story::Walk;

namespace {

class WalkTest : public ScrollPanelTest {
protected:
    /// Figures anchored by their feet to the bottom of the page, as the scenes draw them.
    void build(Vec2 sportyFrom, Vec2 sleepyFrom) {
        panel = page->addComponent<Walk>();
        panel->sporty = figure("sporty", sportyFrom);
        panel->sleepy = figure("sleepy", sleepyFrom);
        auto* hook = page->addComponent<InputHook>();
        engine::Ref<Walk> target(panel);
        hook->addEntry(InputHookKind::Scroll).addListener([target](const engine::PointerEvent& e) {
            if (target) target->OnScroll(e);
        });
        hook->addEntry(InputHookKind::Drag).addListener([target](const engine::PointerEvent& e) {
            if (target) target->OnDrag(e);
        });
        scroller->m_TargetItemSelected.addListener([this](int i) {
            if (i == 1) scroller->setEnabled(false);
        });
        step();
        reachPageOne();
        ASSERT_FALSE(scroller->enabled());
    }
    engine::Image* figure(const char* name, Vec2 at) {
        Node* n = addPicture(page, name, at, {120, 220});
        n->rect().anchorMin = n->rect().anchorMax = {0.5f, 0};
        n->rect().pivot = {0.5f, 0};
        auto* image = n->getComponent<engine::Image>();
        image->color = {0.2f, 0.9f, 0.3f, 1};  // anything but the walk's start colours
        return image;
    }
    Node* sporty() const { return panel->sporty->node(); }
    Node* sleepy() const { return panel->sleepy->node(); }
    /// Scroll events until the hook is gone; the number it took.
    int walkToTheEnd() {
        for (int events = 1; events <= 200; ++events) {
            scrollOnce();
            if (!hookOnPage()) return events;
        }
        ADD_FAILURE() << "the walk never ended";
        return -1;
    }

    Walk* panel = nullptr;
};

TEST_F(WalkTest, TheFirstEventDrawsTheStartExactly) {
    build({-230, 330}, {230, 600});
    EXPECT_EQ(panel->sportyStart, (Vec2{-230, 330}));
    EXPECT_EQ(panel->sleepyStart, (Vec2{230, 600}));
    drags(1);
    EXPECT_EQ(panel->sporty->color, Walk::clear);
    EXPECT_EQ(panel->sleepy->color, Walk::clear2);
    EXPECT_EQ(sporty()->anchoredPosition(), panel->sportyStart);
    EXPECT_EQ(sleepy()->anchoredPosition(), panel->sleepyStart);
    EXPECT_EQ(sporty()->localScale(), (Vec3{1, 1, 0}));
    EXPECT_EQ(sleepy()->localScale(), (Vec3{1, 1, 0}));
    // The clock moves after the drawing: a thirtieth of a second at half speed.
    EXPECT_NEAR(panel->currTime, 0.5f / 30, 1e-7);
}

TEST_F(WalkTest, ColoursSettleHalfWayWhilePositionsAndSizesGoOn) {
    build({-230, 330}, {230, 600});
    // At 30 frames a second each event advances p by 1/90: the 46th draws p = 0.5.
    scrolls(45);
    EXPECT_LT(panel->sporty->color.a, 0.99f);
    scrollOnce();
    EXPECT_NEAR(panel->sporty->color.a, 1, 1e-5);
    EXPECT_NEAR(panel->sleepy->color.r, 1, 1e-5);
    const Vec2 halfWay = sporty()->anchoredPosition();
    EXPECT_NEAR(halfWay.y, 430, 0.01);
    for (int k = 0; k < 3; ++k) {
        const Vec2 before = sporty()->anchoredPosition();
        const float sleepyBefore = sleepy()->localScale().x;
        scrollOnce();
        EXPECT_EQ(panel->sporty->color, Color::white());
        EXPECT_EQ(panel->sleepy->color, Color::white());
        EXPECT_GT(sporty()->anchoredPosition().y, before.y);
        EXPECT_LT(sleepy()->anchoredPosition().y, 600);
        EXPECT_GT(sleepy()->localScale().x, sleepyBefore);
        EXPECT_LT(sporty()->localScale().x, 1);
    }
}

struct FinishRow {
    float sportyY, sleepyY;
    int events;  // the event whose drawing passes both thresholds
};

void PrintTo(const FinishRow& r, std::ostream* os) {
    *os << "sporty from y " << r.sportyY << ", sleepy from y " << r.sleepyY;
}

class WalkFinishTest : public WalkTest, public ::testing::WithParamInterface<FinishRow> {};

TEST_P(WalkFinishTest, ItEndsWhenBothArePastTheirThresholds) {
    const FinishRow& r = GetParam();
    build({-100, r.sportyY}, {100, r.sleepyY});
    EXPECT_EQ(walkToTheEnd(), r.events);
    EXPECT_TRUE(scroller->enabled());
    EXPECT_GT(sporty()->anchoredPosition().y, 527);
    EXPECT_LT(sleepy()->anchoredPosition().y, 417);
}

// Sporty rising 200 units passes 527 from p = 0.985, so at p = 89/90; starting above 527 leaves
// it to Sleepy (past 417 from p = 83/86); Sleepy starting below 417 leaves it to Sporty (from
// p = 0.97); both past from the start end it on the first event.
INSTANTIATE_TEST_SUITE_P(Starts, WalkFinishTest,
                         ::testing::Values(FinishRow{330, 600, 90}, FinishRow{540, 500, 88},
                                           FinishRow{430, 400, 89}, FinishRow{540, 400, 1}));

TEST_F(WalkTest, NoEventAfterTheReleaseReachesThePanel) {
    build({-230, 330}, {230, 600});
    EXPECT_EQ(walkToTheEnd(), 90);
    const Vec2 sportyAt = sporty()->anchoredPosition(), sleepyAt = sleepy()->anchoredPosition();
    const float clock = panel->currTime;
    EXPECT_NE(sportyAt, Walk::dest);  // it ends a little before the destinations
    scrolls(5);
    EXPECT_EQ(panel->currTime, clock);
    EXPECT_EQ(sporty()->anchoredPosition(), sportyAt);
    EXPECT_EQ(sleepy()->anchoredPosition(), sleepyAt);
    // The reader's drags reach the scroller again and turn the page.
    turnPage(scroller);
    EXPECT_EQ(reports, (Ints{1, 2}));
    EXPECT_EQ(panel->currTime, clock);
    EXPECT_EQ(sleepy()->anchoredPosition(), sleepyAt);
}

}  // namespace
