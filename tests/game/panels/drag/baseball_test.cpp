// The baseball panel on page 1 of a held page scroller: the pitching clock (first throw 2.5 s
// after enabling, then every 3.5 s), the ball's flight and its 12-frame hit window, a hit late in
// the window still flying off before the page turns on, the swing on every press, and the pan
// that locks only past both corner limits and loses its scroll view 0.8 s later.
#include "game/panels/baseball.hpp"

#include <gtest/gtest.h>

#include "engine/ui/free_scroll_view.hpp"
#include "tests/game/panels/drag/drag_fixture.hpp"

using namespace dragtest;
using engine::FreeScrollView;
using story::Baseball;

namespace {

class BaseballTest : public DragPanelTest {
protected:
    void SetUp() override {
        DragPanelTest::SetUp();
        scroller = makeScroller(MovementDirection::Horizontal, 3);
        scroller->m_TargetItemSelected.addListener([this](int i) { reported.push_back(i); });
        Node* page = scroller->snapChildren[1].get();
        scroller->content->setAnchoredPosition({-640, 0});  // the reader is on page 1

        Node* viewport = page->addChild("window");
        viewport->rect().anchoredPosition = {0, 300};
        viewport->rect().sizeDelta = {400, 200};
        view = viewport->addComponent<FreeScrollView>();
        pan = image(viewport, "pan", {0, 0}, {815, 989.4f}, {0, 1});
        pan->node()->rect().anchorMin = pan->node()->rect().anchorMax = {0, 1};
        view->content = pan->node();
        view->onValueChanged.addListener([this](Vec2 v) { panel->valuechanged(v); });

        Node* pitcherNode = image(page, "pitcher", {0, 120}, {90, 130}, {0.5f, 0})->node();
        image(pitcherNode, "arm", {20, 100}, {20, 60}, {0.5f, 0.9f});
        Node* batterNode = image(page, "batter", {-180, -470}, {140, 330}, {0.5f, 0})->node();
        image(batterNode, "bat", {20, 230}, {30, 200}, {0.5f, 0.1f});
        ball = image(page, "ball", Baseball::targetBaseball, {24, 24})->node();
        ball->setActive(false);

        panel = page->addComponent<Baseball>();
        panel->setEnabled(false);
        panel->pan = pan->node();
        panel->baseball = ball;
        panel->pitcher = animator(pitcherNode, "pitcher");
        panel->hitter = animator(batterNode, "batter");
        step();
    }

    /// The stage reaching the page: the panel on, the scroller held.
    void reachPage() {
        scroller->active = false;
        panel->setEnabled(true);
    }
    /// Runs frames until a ball is thrown; returns how many it took.
    int stepUntilThrow(int limit = 200) {
        for (int n = 1; n <= limit; ++n) {
            step();
            if (ball->activeSelf()) return n;
        }
        return -1;
    }
    float ballY() const { return ball->anchoredPosition().y; }

    PageScroller* scroller = nullptr;
    FreeScrollView* view = nullptr;
    Image* pan = nullptr;
    Node* ball = nullptr;
    Baseball* panel = nullptr;
    std::vector<int> reported;
};

TEST_F(BaseballTest, TheFirstBallComesAfterTwoAndAHalfSecondsThenEveryThreeAndAHalf) {
    step(120);  // while disabled nothing is thrown
    EXPECT_FALSE(ball->activeSelf());
    reachPage();
    EXPECT_NEAR(stepUntilThrow(), 75, 1);
    EXPECT_EQ(panel->pitcher->currentState(), "Throw");
    EXPECT_EQ(ball->localScale().x, 0);
    EXPECT_EQ(ball->anchoredPosition(), Baseball::startBaseball);

    // Unseen at the start point through the wind-up, then shown at 0.87 and growing as it comes,
    // inside the hit window for 12 frames, and hidden at the end of its 1.3 s flight.
    int inWindow = 0, frames = 0;
    float lastScale = 0;
    for (; ball->activeSelf() && frames < 100; ++frames) {
        step();
        float y = ballY();
        if (y > 135 && y < 205) ++inWindow;
        if (frames < 14) {
            EXPECT_EQ(ball->localScale().x, 0) << frames;
            EXPECT_EQ(y, 205) << frames;
        } else if (frames >= 15 && ball->activeSelf()) {
            EXPECT_GE(ball->localScale().x, lastScale);
            EXPECT_GE(ball->localScale().x, 0.87f);
        }
        lastScale = ball->localScale().x;
    }
    EXPECT_EQ(inWindow, 12);
    EXPECT_NEAR(frames, 54, 1);
    EXPECT_NEAR(ballY(), -496, 1e-3);
    EXPECT_NEAR(ball->localScale().x, 2.49f, 1e-4);
    // The next throw 3.5 s after the last one.
    EXPECT_NEAR(frames + stepUntilThrow(), 105, 1);
}

struct SwingRow {
    float ballY;
    bool hits;
};

class BaseballSwing : public BaseballTest, public ::testing::WithParamInterface<SwingRow> {};

TEST_P(BaseballSwing, OnlyAPressWithTheBallStrictlyInsideTheWindowHits) {
    const SwingRow r = GetParam();
    reachPage();
    step();
    ball->setActive(true);
    ball->setAnchoredPosition({1, r.ballY});
    panel->ButtonHit();
    EXPECT_EQ(panel->hitter->currentState(), "Swing") << "the swing plays on every press";
    EXPECT_EQ(panel->enabled(), !r.hits) << r.ballY;
    step(40);
    EXPECT_EQ(panel->hit, r.hits) << r.ballY;
    EXPECT_EQ(scroller->active, r.hits) << r.ballY;
}

INSTANTIATE_TEST_SUITE_P(Heights, BaseballSwing,
                         ::testing::Values(SwingRow{205, false}, SwingRow{135, false}, SwingRow{-496, false},
                                           SwingRow{204.9f, true}, SwingRow{135.1f, true},
                                           SwingRow{170, true}));

TEST_F(BaseballTest, AHitLateInTheWindowStillFliesOffThenThePageTurnsOn) {
    reachPage();
    ASSERT_GT(stepUntilThrow(), 0);
    step(27);  // the last frame of the window: the next one takes the ball below 135
    ASSERT_GT(ballY(), 135);
    ASSERT_LT(ballY(), 205);
    panel->ButtonHit();
    EXPECT_FALSE(panel->enabled());

    // For 0.3 s the ball goes on along its pitch; then it turns up and away, shrinking.
    step(8);
    EXPECT_FALSE(panel->hit);
    EXPECT_LT(ballY(), 135);
    step();
    EXPECT_TRUE(panel->hit);
    ASSERT_TRUE(ball->activeSelf());
    Vec2 was = ball->anchoredPosition();
    float scale = ball->localScale().x;
    step(5);
    EXPECT_GT(ballY(), was.y);
    EXPECT_GT(ball->anchoredPosition().x, was.x);
    EXPECT_LT(ball->localScale().x, scale);
    EXPECT_GT(ball->localScale().x, 0.6f);
    EXPECT_TRUE(ball->activeSelf()) << "seen flying off before its flight ends";
    step(15);
    EXPECT_FALSE(ball->activeSelf());

    // 1 s after the press the scroller opens and turns to the page after the panel's.
    EXPECT_FALSE(scroller->active);
    step(10);
    EXPECT_TRUE(scroller->active);
    EXPECT_TRUE(scroller->waiting());
    step(30);
    EXPECT_EQ(contentOf(scroller).x, -1280);
    EXPECT_EQ(reported, Ints{2});

    // No further ball, but the swing still plays.
    step(150);
    EXPECT_FALSE(ball->activeSelf());
    panel->hitter->play("Idle");
    panel->ButtonHit();
    EXPECT_EQ(panel->hitter->currentState(), "Swing");
    step(40);
    EXPECT_EQ(reported, Ints{2});
}

struct PanRow {
    Vec2 at;
    bool locks;
};

class BaseballPan : public BaseballTest, public ::testing::WithParamInterface<PanRow> {};

TEST_P(BaseballPan, LocksOnlyWithBothCoordinatesPastTheirLimits) {
    const PanRow r = GetParam();
    pan->node()->setAnchoredPosition(r.at);
    panel->valuechanged({});
    EXPECT_EQ(pan->node()->anchoredPosition(), r.locks ? Baseball::targetPan : r.at);
    EXPECT_EQ(pan->touchTarget, !r.locks);
    step(23);
    EXPECT_NE(pan->node()->parent()->getComponent<FreeScrollView>(), nullptr);
    EXPECT_EQ(pan->touchTarget, !r.locks) << "still locked out within the 0.8 s";
    step(2);
    EXPECT_EQ(pan->node()->parent()->getComponent<FreeScrollView>() == nullptr, r.locks);
    EXPECT_TRUE(pan->touchTarget);
}

INSTANTIATE_TEST_SUITE_P(Corners, BaseballPan,
                         ::testing::Values(PanRow{{-410.5f, 784.9f}, true}, PanRow{{-415, 789.4f}, true},
                                           PanRow{{-410, 800}, false}, PanRow{{-500, 784.4f}, false},
                                           PanRow{{-300, 900}, false}, PanRow{{-500, 700}, false}));

TEST_F(BaseballTest, PannedByTouchIntoItsCornerThePictureLocksThereAndTheViewGoes) {
    view->inertia = false;
    // The picture follows the finger from where the drag begins; two strokes take it across and
    // part of the way up.
    gesture({{180, 205}, {176, 209}, {60, 330}, {-100, 455}});
    gesture({{150, 205}, {146, 209}, {-30, 330}, {-200, 455}});
    EXPECT_NEAR(pan->node()->anchoredPosition().y, 492, 1e-3);
    EXPECT_NEAR(pan->node()->anchoredPosition().x, -415, 1e-3);
    EXPECT_LT(pan->node()->anchoredPosition().y, 784.4f);
    EXPECT_FALSE(panel->panLocked()) << "across alone does not lock it";
    EXPECT_TRUE(pan->touchTarget);

    // The third stroke takes it up into the corner; moving back in the same stroke cannot undo it.
    press({100, 205});
    step();
    for (float y : {211.f, 300.f, 390.f, 480.f, 510.f}) {
        moveTo({100, y});
        step();
    }
    EXPECT_TRUE(panel->panLocked());
    EXPECT_EQ(pan->node()->anchoredPosition(), Baseball::targetPan);
    EXPECT_FALSE(pan->touchTarget);
    moveTo({150, 250});
    step();
    EXPECT_EQ(pan->node()->anchoredPosition(), Baseball::targetPan);
    release({150, 250});
    step(24);
    EXPECT_EQ(pan->node()->parent()->getComponent<FreeScrollView>(), nullptr);
    EXPECT_TRUE(pan->touchTarget);
    gesture({{0, 250}, {100, 200}, {200, 150}});
    EXPECT_EQ(pan->node()->anchoredPosition(), Baseball::targetPan);
}

}  // namespace
