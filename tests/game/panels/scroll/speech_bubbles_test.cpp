// SpeechBubbles on page 1 of a scroller locked by DisableOnScene: arming once on page 1, the
// growth per event at 30 and 60 frames a second, the hold and the rising fade between bubbles,
// and the hand-back after the last one.
#include "game/panels/speech_bubbles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/script/easing.hpp"
#include "game/chapter/disable_on_scene.hpp"
#include "tests/game/panels/scroll/scroll_panel_fixture.hpp"

using namespace scrolltest;
using story::SpeechBubbles;

namespace {

// Fixture for driving three speech bubbles through the path a reader takes: a page turn makes the
// scroller report its page, the listener locks the scroller and arms the panel, and from then on
// each scroll or drag event grows the current bubble. The panel's `fading` flag tells the tests
// that a bubble is full-grown, and `currentBubble` which one is in play. Tests that need the lock
// and the hooks call reachPageOne() first; the others build panels of their own or call AddSpeech
// directly.
class SpeechTest : public ScrollPanelTest {
protected:
    void SetUp() override {
        ScrollPanelTest::SetUp();
        panel = page->addComponent<SpeechBubbles>();
        for (int k = 0; k < 3; ++k) {
            Node* b = addPicture(page, "bubble" + std::to_string(k), {0, 250.0f - 200.0f * k}, {320, 140});
            panel->bubbles.emplace_back(b->addComponent<engine::FadeGroup>());
            // Just the first bubble starts active; each later one is expected to be switched on
            // when the one before it has faded out.
            b->setActive(k == 0);
        }
        auto* gate = scroller->node()->addComponent<story::DisableOnScene>();
        gate->disableScenes = {1};
        // One page report drives both parts: page 1 is in the gate's disableScenes, so the
        // scroller is locked in the same call that arms the panel, and the reader's scrolls then
        // grow bubbles instead of turning pages.
        scroller->m_TargetItemSelected.addListener([gate, this](int i) {
            gate->checkDisable(i);
            panel->AddSpeech(i);
        });
        step();
    }

    Node* bubble(int k) const { return panel->bubbles[static_cast<size_t>(k)]->node(); }
    float scaleOf(int k) const { return bubble(k)->localScale().x; }
    /// Scroll events until the current bubble is full-grown; the number of events it took.
    int growCurrent() {
        // The cap keeps a bubble that stops short of full size from hanging the test; the slowest
        // case here needs 18 events.
        for (int events = 1; events <= 100; ++events) {
            scrollOnce();
            if (panel->fading) return events;
        }
        ADD_FAILURE() << "the bubble never grew";
        return -1;
    }

    SpeechBubbles* panel = nullptr;
};

// Each row feeds a fresh panel its pages in order. In {3, 1, 2, 1} the second call arms it, and
// the calls after that must neither add a second hook or listener nor take the first away.
TEST_F(SpeechTest, AddSpeechArmsOnPageOneOnlyAndOnlyOnce) {
    struct Row {
        Ints pages;
        bool armed;
    } rows[] = {{{0}, false}, {{2, -1, 3}, false}, {{1}, true}, {{1, 1}, true}, {{3, 1, 2, 1}, true}};
    for (const Row& r : rows) {
        auto* p = canvasNode->addChild("panel")->addComponent<SpeechBubbles>();
        for (int i : r.pages) p->AddSpeech(i);
        auto hooks = p->node()->getComponents<InputHook>();
        EXPECT_EQ(p->addedSpeech, r.armed);
        // Must be an ASSERT, since hooks[0] is read below when the row arms.
        ASSERT_EQ(hooks.size(), r.armed ? 1u : 0u) << ::testing::PrintToString(r.pages);
        if (r.armed) {
            for (InputHookKind kind : {InputHookKind::Drag, InputHookKind::Scroll}) {
                EXPECT_EQ(hooks[0]->entryCount(kind), 1u);
                EXPECT_EQ(hooks[0]->entry(kind)->listenerCount(), 1u);
            }
        }
        engine::destroy(p->node());
        step();
    }
}

TEST_F(SpeechTest, WaitsWithTheFirstBubbleEmptyAndTakesNothingUntilArmed) {
    EXPECT_EQ(bubble(0)->localScale(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(bubble(0)->activeSelf());
    EXPECT_FALSE(bubble(1)->activeSelf());
    panel->AddSpeech(0);
    EXPECT_EQ(hookOnPage(), nullptr);
    reachPageOne();
    EXPECT_FALSE(scroller->active);
    ASSERT_NE(hookOnPage(), nullptr);
    EXPECT_EQ(scaleOf(0), 0);
}

// The drag rows use very different steps, 8 and 60 units, yet expect the same counts as the scroll
// rows, which shows that the size of the delta does not matter.
struct GrowthRow {
    int fps;
    bool byDrag;
    float dragStep;  // canvas units per drag event
    int eventsToFullSize;
};

void PrintTo(const GrowthRow& r, std::ostream* os) {
    *os << r.fps << " fps, " << (r.byDrag ? "drags" : "scrolls");
}

class SpeechGrowthTest : public SpeechTest, public ::testing::WithParamInterface<GrowthRow> {};

// Each event closes frame time x speed of the remaining gap, whatever the delta: 0.4667 at 30
// frames a second (full-grown on the 8th event), 0.2333 at 60 (on the 18th).
TEST_P(SpeechGrowthTest, EachEventClosesTheSameShareOfTheGap) {
    const GrowthRow& r = GetParam();
    // Set before the page is reached, so that every counted event falls in a frame of the tested
    // length.
    world.clock().setTargetFrameRate(r.fps);
    reachPageOne();
    const float f = 14.0f / static_cast<float>(r.fps);
    auto expectAfter = [&](int events) {
        // The gap left shrinks by the factor 1 - f per event. At 30 frames a second it is 0.5333^7
        // = 0.012 after seven events and 0.5333^8 = 0.0065 after eight, so the scale goes from
        // 0.988 to 0.993 and passes kFullScale in between.
        float expected = 1 - std::pow(1 - f, static_cast<float>(events));
        EXPECT_NEAR(scaleOf(0), expected, 1e-5) << "after " << events << " events";
        EXPECT_EQ(bubble(0)->localScale().y, scaleOf(0));
        EXPECT_EQ(bubble(0)->localScale().z, 0);
        EXPECT_EQ(panel->fading, events >= r.eventsToFullSize) << "after " << events << " events";
    };
    if (r.byDrag) {
        // Two separate gestures: growth must carry on from where the first left off, and the break
        // allows a check just before the last event.
        drags(r.eventsToFullSize - 1, {0, r.dragStep});
        expectAfter(r.eventsToFullSize - 1);
        EXPECT_LE(scaleOf(0), SpeechBubbles::kFullScale);
        drags(1, {0, r.dragStep});
    } else {
        for (int k = 1; k < r.eventsToFullSize; ++k) {
            scrollOnce();
            expectAfter(k);
        }
        scrollOnce();
    }
    expectAfter(r.eventsToFullSize);
    // Held where it passed, not snapped to full size.
    EXPECT_GT(scaleOf(0), SpeechBubbles::kFullScale);
    EXPECT_LT(scaleOf(0), 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, SpeechGrowthTest,
                         ::testing::Values(GrowthRow{30, false, 0, 8}, GrowthRow{60, false, 0, 18},
                                           GrowthRow{30, true, 8, 8}, GrowthRow{60, true, 60, 18}));

// At 30 frames a second, speed 30 gives a share of exactly 1 and speed 45 gives 1.5. Both must end
// at scale 1, so a share above 1 may not overshoot.
TEST_F(SpeechTest, OneEventFinishesABubbleOnceFrameTimeTimesSpeedReachesOne) {
    for (float speed : {30.0f, 45.0f}) {
        auto* p = canvasNode->addChild("panel")->addComponent<SpeechBubbles>();
        Node* b = addPicture(p->node(), "bubble", {}, {100, 100});
        p->bubbles.emplace_back(b->addComponent<engine::FadeGroup>());
        p->speed = speed;
        p->AddSpeech(1);
        step();
        p->OnDrag(engine::PointerEvent{});
        EXPECT_EQ(b->localScale(), (Vec3{1, 1, 0})) << "speed " << speed;
        EXPECT_TRUE(p->fading);
        engine::destroy(p->node());
        step();
    }
}

// Each round starts from the state the previous one left: the next bubble active at scale zero.
// That is why every bubble takes the same 8 events.
TEST_F(SpeechTest, BubblesRiseAndFadeOneAfterAnotherThenTheScrollerIsHandedBackOnce) {
    reachPageOne();
    const long fps = 30;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("bubble " + std::to_string(k));
        EXPECT_EQ(panel->currentBubble, k);
        EXPECT_TRUE(bubble(k)->activeSelf());
        EXPECT_EQ(growCurrent(), 8);
        const float held = scaleOf(k);
        const Vec3 nextScale = k < 2 ? bubble(k + 1)->localScale() : Vec3{};
        const float y0 = bubble(k)->anchoredPosition().y;
        const float x0 = bubble(k)->anchoredPosition().x;
        const long passed = frame();
        // The reader keeps scrolling: for the 0.2 s hold and the 1 s fade nothing grows.
        auto at = [&](long f) {
            while (frame() < passed + f) scrollOnce();
        };
        at(fps * 2 / 10);
        EXPECT_EQ(bubble(k)->anchoredPosition().y, y0);
        EXPECT_EQ(panel->bubbles[static_cast<size_t>(k)]->alpha, 1);
        at(fps * 2 / 10 + fps / 2);
        // OutQuad at half time is 0.75, so the bubble has risen 30 of its 40 units and its alpha
        // is down to 0.25.
        const float v = engine::ease(engine::Ease::OutQuad, 0.5f);
        EXPECT_NEAR(bubble(k)->anchoredPosition().y, y0 + 40 * v, 1e-3);
        EXPECT_EQ(bubble(k)->anchoredPosition().x, x0);
        EXPECT_NEAR(panel->bubbles[static_cast<size_t>(k)]->alpha, 1 - v, 1e-5);
        EXPECT_EQ(scaleOf(k), held);
        if (k < 2) {
            EXPECT_FALSE(bubble(k + 1)->activeSelf());
            EXPECT_EQ(bubble(k + 1)->localScale(), nextScale);
        }
        EXPECT_TRUE(panel->fading);
        EXPECT_FALSE(scroller->active);
        at(fps * 2 / 10 + fps - 1);
        EXPECT_TRUE(bubble(k)->activeSelf());
        at(fps * 2 / 10 + fps);
        EXPECT_FALSE(bubble(k)->activeSelf());
        EXPECT_NEAR(bubble(k)->anchoredPosition().y, y0 + 40, 1e-4);
        EXPECT_EQ(panel->bubbles[static_cast<size_t>(k)]->alpha, 0);
        if (k < 2) {
            EXPECT_FALSE(panel->fading);
            EXPECT_TRUE(bubble(k + 1)->activeSelf());
            EXPECT_EQ(bubble(k + 1)->localScale(), (Vec3{0, 0, 0}));
        }
    }
    // The last bubble has gone: the gate is open, the hooks go at the end of the frame.
    EXPECT_TRUE(scroller->active);
    // Unlike after the earlier bubbles, `fading` stays set here, and `currentBubble` is one past
    // the last index.
    EXPECT_TRUE(panel->fading);
    EXPECT_EQ(panel->currentBubble, 3);
    step();
    EXPECT_EQ(hookOnPage(), nullptr);

    // Nothing more reaches the panel: a gate that locks again stays locked.
    scroller->active = false;
    // Both kinds of event are sent, as the panel had listened to both; a second hand-back would
    // show as the scroller becoming active again.
    scrolls(3);
    drags(4);
    EXPECT_FALSE(scroller->active);
    EXPECT_EQ(panel->currentBubble, 3);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(bubble(k)->activeSelf());

    // Open again, the reader's next drag pages on.
    scroller->active = true;
    turnPage(scroller);
    // The 1 comes from reachPageOne(), the 2 from this turn; the events sent while locked reported
    // no page.
    EXPECT_EQ(reports, (Ints{1, 2}));
}

}  // namespace
