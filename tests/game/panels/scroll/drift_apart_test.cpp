// DriftApart riding on the speech bubbles of the same page: arming once behind AddSpeech, the
// drift, fish-eye and bubble speed per event, the freeze when the bubbles finish, and OnDone's
// release of the fish-eye and its guards.
#include "game/panels/drift_apart.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/script/easing.hpp"
#include "engine/script/tween.hpp"
#include "game/chapter/disable_on_scene.hpp"
#include "tests/game/panels/scroll/scroll_panel_fixture.hpp"

using namespace scrolltest;
using story::DriftApart;
using story::Lumora_Distortion_FishEye;
using story::SpeechBubbles;

namespace {

constexpr Vec2 kLeftStart{-60, -260};
constexpr Vec2 kRightStart{40, -250};

class DriftTest : public ScrollPanelTest {
protected:
    void SetUp() override {
        ScrollPanelTest::SetUp();
        eye = world.createNode("Main Camera")->addComponent<Lumora_Distortion_FishEye>();
        eye->setEnabled(false);
        speech = page->addComponent<SpeechBubbles>();
        for (int k = 0; k < 3; ++k) {
            Node* b = addPicture(page, "bubble" + std::to_string(k), {0, 250.0f - 200.0f * k}, {320, 140});
            speech->bubbles.emplace_back(b->addComponent<engine::FadeGroup>());
            b->setActive(k == 0);
        }
        drift = page->addComponent<DriftApart>();
        drift->fishEye = eye;
        drift->speech = speech;
        drift->left = addPicture(page, "left", kLeftStart, {120, 220})->getComponent<engine::Image>();
        drift->right = addPicture(page, "right", kRightStart, {120, 220})->getComponent<engine::Image>();
        auto* gate = scroller->node()->addComponent<story::DisableOnScene>();
        gate->disableScenes = {1};
        scroller->m_TargetItemSelected.addListener([gate, this](int i) {
            gate->checkDisable(i);
            speech->AddSpeech(i);
            if (withDrift) drift->AddDrift(i);
        });
        step();
    }

    Vec2 leftAt() const { return drift->left->node()->anchoredPosition(); }
    Vec2 rightAt() const { return drift->right->node()->anchoredPosition(); }
    size_t tweensRunning() { return world.service<engine::TweenService>().runningCount(); }

    Lumora_Distortion_FishEye* eye = nullptr;
    SpeechBubbles* speech = nullptr;
    DriftApart* drift = nullptr;
    bool withDrift = true;
};

TEST_F(DriftTest, ArmsOnceOnPageOneBehindTheBubblesAndJoinsTheirHooks) {
    struct Row {
        Ints pages;
        bool armed;
    } rows[] = {{{0}, false}, {{2}, false}, {{1}, true}, {{1, 1}, true}, {{2, 1, 1, 0}, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.pages));
        Node* n = canvasNode->addChild("panel");
        auto* s = n->addComponent<SpeechBubbles>();
        auto* d = n->addComponent<DriftApart>();
        auto* lens = n->addComponent<Lumora_Distortion_FishEye>();
        lens->setEnabled(false);
        d->fishEye = lens;
        for (int i : r.pages) {
            s->AddSpeech(i);
            d->AddDrift(i);
        }
        EXPECT_EQ(d->addedSpeech, r.armed);
        EXPECT_EQ(lens->enabled(), r.armed);
        EXPECT_FLOAT_EQ(lens->Distortion, r.armed ? 0.5f : 0.484f);
        auto* hook = n->getComponent<InputHook>();
        ASSERT_EQ(hook != nullptr, r.armed);
        if (hook) {
            // One handler of the bubbles and one of the drift on each entry, and no new entries.
            for (InputHookKind kind : {InputHookKind::Drag, InputHookKind::Scroll}) {
                EXPECT_EQ(hook->entryCount(kind), 1u);
                EXPECT_EQ(hook->entry(kind)->listenerCount(), 2u);
            }
        }
        engine::destroy(n);
        step();
    }
}

TEST_F(DriftTest, WithoutTheBubblesHooksItJoinsNothingAndLeavesTheFishEyeOff) {
    drift->AddDrift(1);
    EXPECT_TRUE(drift->addedSpeech);
    EXPECT_EQ(hookOnPage(), nullptr);
    EXPECT_FALSE(eye->enabled());
}

TEST_F(DriftTest, EveryEventDriftsDeepensAndSpeedsTheBubblesUp) {
    reachPageOne();
    ASSERT_TRUE(eye->enabled());
    EXPECT_FLOAT_EQ(eye->Distortion, 0.5f);
    ASSERT_NE(eye->currentMaterial(), nullptr);

    // The first event moves the figures 0.0001 / 30 of their way.
    scrollOnce();
    const double first = 0.0001 / 30;
    EXPECT_NEAR(leftAt().x, kLeftStart.x + (DriftApart::leftDest.x - kLeftStart.x) * first, 2e-5);
    EXPECT_NEAR(rightAt().y, kRightStart.y + (DriftApart::rightDest.y - kRightStart.y) * first, 2e-5);

    // Seventeen more: the drift's own speed has grown by 0.018, the bubbles' by 1.8.
    scrolls(17);
    EXPECT_NEAR(speech->speed, 15.8f, 1e-4);
    EXPECT_NEAR(drift->speed, 0.0181f, 1e-6);
    // Event k moves by (0.0001 + 0.001 (k - 1)) / 30 of the remaining way, the lens by half that.
    double gap = 1, lensGap = 1;
    for (int k = 1; k <= 18; ++k) {
        double f = (0.0001 + 0.001 * (k - 1)) / 30;
        gap *= 1 - f;
        lensGap *= 1 - f / 2;
    }
    EXPECT_NEAR(leftAt().x, DriftApart::leftDest.x + (kLeftStart.x - DriftApart::leftDest.x) * gap, 1e-3);
    EXPECT_NEAR(leftAt().y, DriftApart::leftDest.y + (kLeftStart.y - DriftApart::leftDest.y) * gap, 1e-3);
    EXPECT_NEAR(rightAt().x, DriftApart::rightDest.x + (kRightStart.x - DriftApart::rightDest.x) * gap, 1e-3);
    EXPECT_NEAR(drift->left->color.a, 0.2 + 0.8 * gap, 1e-5);
    EXPECT_NEAR(drift->right->color.g, 1, 1e-6);
    EXPECT_NEAR(eye->Distortion, 0.763 - 0.263 * lensGap, 1e-5);
    EXPECT_NEAR(eye->currentMaterial()->getFloat("_Distortion"), eye->Distortion, 1e-7);
}

struct PlayRow {
    bool withDrift;
    std::vector<int> eventsPerBubble;
};

void PrintTo(const PlayRow& r, std::ostream* os) { *os << (r.withDrift ? "with the drift" : "alone"); }

class DriftPlayTest : public DriftTest, public ::testing::WithParamInterface<PlayRow> {};

// The reader scrolls without a pause, through the holds and fades too: the drift counts every
// event, so with it each bubble grows faster than the one before. When the bubbles finish, their
// hooks go and the picture stays as the last event left it.
TEST_P(DriftPlayTest, LaterBubblesNeedFewerEventsOnlyWithTheDriftAndTheEndFreezesThePicture) {
    withDrift = GetParam().withDrift;
    reachPageOne();
    std::vector<int> counts;
    int events = 0;
    for (int guard = 0; guard < 1000 && speech->currentBubble < 3; ++guard) {
        bool wasFading = speech->fading;
        scrollOnce();
        ++events;
        if (!wasFading && speech->fading) {
            counts.push_back(events);
            events = 0;
        }
        if (wasFading && !speech->fading) events = 0;
    }
    EXPECT_EQ(counts, GetParam().eventsPerBubble);
    EXPECT_TRUE(scroller->active);
    step();
    EXPECT_EQ(hookOnPage(), nullptr);

    const Vec2 left = leftAt(), right = rightAt();
    const float lens = eye->Distortion, bubbleSpeed = speech->speed, driftSpeed = drift->speed;
    if (GetParam().withDrift) {
        EXPECT_LT(left.x, kLeftStart.x);
        EXPECT_GT(right.y, kRightStart.y);
        EXPECT_GT(lens, 0.5f);
    } else {
        EXPECT_EQ(left, kLeftStart);
        EXPECT_EQ(bubbleSpeed, 14);
    }
    scroller->active = false;  // so the drags below go nowhere
    scrolls(5);
    drags(5);
    EXPECT_EQ(leftAt(), left);
    EXPECT_EQ(rightAt(), right);
    EXPECT_EQ(eye->Distortion, lens);
    EXPECT_EQ(speech->speed, bubbleSpeed);
    EXPECT_EQ(drift->speed, driftSpeed);
}

INSTANTIATE_TEST_SUITE_P(Bubbles, DriftPlayTest,
                         ::testing::Values(PlayRow{false, {8, 8, 8}}, PlayRow{true, {8, 5, 4}}));

TEST_F(DriftTest, OnDoneDoesNothingBeforeArming) {
    drift->OnDone();
    step(10);
    EXPECT_FALSE(eye->enabled());
    EXPECT_FLOAT_EQ(eye->Distortion, 0.484f);
    EXPECT_EQ(tweensRunning(), 0u);
}

TEST_F(DriftTest, OnDoneEasesTheLensBackInAFifthOfASecondThenSwitchesItOffOnce) {
    reachPageOne();
    scrolls(40);
    const float deep = eye->Distortion;
    ASSERT_GT(deep, 0.5f);
    const Vec2 left = leftAt();

    drift->OnDone();
    const long called = frame();
    while (frame() < called + 3) step();
    const float v = engine::ease(engine::Ease::OutQuad, 0.5f);
    EXPECT_NEAR(eye->Distortion, deep + (0.5f - deep) * v, 1e-5);
    EXPECT_TRUE(eye->enabled());
    while (frame() < called + 6) step();
    EXPECT_FLOAT_EQ(eye->Distortion, 0.5f);
    EXPECT_FALSE(eye->enabled());
    EXPECT_EQ(eye->currentMaterial(), nullptr);
    EXPECT_EQ(leftAt(), left);  // the figures stay where they drifted

    // Released already: a second call finds the lens off.
    drift->OnDone();
    EXPECT_EQ(tweensRunning(), 0u);
    step(10);
    EXPECT_FALSE(eye->enabled());
    EXPECT_FLOAT_EQ(eye->Distortion, 0.5f);
}

}  // namespace
