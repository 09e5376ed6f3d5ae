// The scissor panel on a held vertical page scroller: the scissors trail the finger by the frame
// time's share of the gap, the photo halves tilt and the background darkens with the clamped
// progress (both ways), only a release strictly above -200 finishes the cut, and a finished cut
// hands the scroller back once, 0.3 s later.
#include "game/panels/scissor.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "game/effects/glintra_heat.hpp"
#include "tests/game/panels/drag/drag_fixture.hpp"

using namespace dragtest;
using engine::Color;
using engine::InputHook;
using engine::InputHookKind;
using story::Scissor;

namespace {

constexpr float kStartY = -470;
constexpr float kFinishY = -200;

class ScissorTest : public DragPanelTest {
protected:
    void SetUp() override {
        DragPanelTest::SetUp();
        scroller = makeScroller(MovementDirection::Vertical, 2);
        scroller->active = false;  // the page gate holds the page
        Node* page = scroller->snapChildren[0].get();
        bg = image(page, "bg", {0, 0}, {640, 1024});
        bg->touchTarget = false;
        // The scissor images are tall: the finger, ahead of the blades, still drops on them.
        back = image(page, "scisBack", {4, kStartY}, {260, 1000}, {0.5f, 0.3f});
        back->touchTarget = false;
        pola1 = image(page, "pola1", {-165, 100}, {165, 400}, {0, 1});
        pola2 = image(page, "pola2", {165, 100}, {165, 400}, {1, 1});
        pola1->touchTarget = pola2->touchTarget = false;
        front = image(page, "scisFront", {0, kStartY}, {260, 1000}, {0.5f, 0.3f});
        backSnip = animator(back->node(), "scissors", false);
        frontSnip = animator(front->node(), "scissors", false);
        front->node()->addComponent<story::Glintra_Heat>();
        scissor = front->node()->addComponent<Scissor>();
        scissor->scisFront = front;
        scissor->scisBack = back;
        scissor->pola1 = pola1;
        scissor->pola2 = pola2;
        scissor->bg = bg;
        auto* hook = front->node()->addComponent<InputHook>();
        hook->addEntry(InputHookKind::BeginDrag).addListener([this](auto& e) { scissor->BeginDrag(e); });
        hook->addEntry(InputHookKind::Drag).addListener([this](auto& e) { scissor->Drag(e); });
        hook->addEntry(InputHookKind::Drop).addListener([this](auto& e) {
            ++drops;
            scissor->Drop(e);
        });
        step();
    }

    float height() const { return front->node()->anchoredPosition().y; }
    /// Puts the scissors at a height, as if dragged there.
    void placeAt(float y) { front->node()->setAnchoredPosition({0, y}); }

    /// The tilt and the darkening at progress f (clamped, as the panel does).
    void expectCut(float f, const char* where) {
        float c = engine::clamp01(f);
        EXPECT_NEAR(pola1->node()->localEulerAngles().z, -2.8f * c, 1e-3) << where;
        EXPECT_NEAR(pola2->node()->localEulerAngles().z, 9.8f * c, 1e-3) << where;
        EXPECT_NEAR(bg->color.r, 1 - c, 1e-3) << where;
        EXPECT_NEAR(bg->color.a, 1 - 0.7f * c, 1e-3) << where;
    }
    static float heightAt(float f) { return kStartY + (kFinishY - kStartY) * f; }

    PageScroller* scroller = nullptr;
    Image *bg = nullptr, *back = nullptr, *pola1 = nullptr, *pola2 = nullptr, *front = nullptr;
    engine::Animator *backSnip = nullptr, *frontSnip = nullptr;
    Scissor* scissor = nullptr;
    int drops = 0;
};

TEST_F(ScissorTest, AFlickMovesTheScissorsOnlyAFrameTimeShareOfTheWayPerDragEvent) {
    EXPECT_EQ(scissor->startY, kStartY);
    press({0, -400});
    step();
    EXPECT_FALSE(frontSnip->enabled());
    moveTo({60, 400});  // one frame from the blades to the top of the page
    step();
    EXPECT_TRUE(frontSnip->enabled());
    EXPECT_TRUE(backSnip->enabled());
    float expected = kStartY + (400 - kStartY) / 30.0f;
    EXPECT_NEAR(height(), expected, 1e-3);
    EXPECT_EQ(front->node()->anchoredPosition().x, 0);  // upward only, whatever the finger does
    // The back blade takes the front one's height and keeps its own place across.
    EXPECT_NEAR(back->node()->worldPosition().y, front->node()->worldPosition().y, 1e-4);
    EXPECT_EQ(back->node()->anchoredPosition().x, 4);
    expectCut(scissor->progress(), "after one event");
    EXPECT_LT(scissor->progress(), 0.15f);

    // Each further event closes the same share of what is left.
    float before = height();
    holdAt({0, 400}, 1);
    EXPECT_NEAR(height(), before + (400 - before) / 30.0f, 1e-2);
}

TEST_F(ScissorTest, TiltAndDarkeningFollowTheClampedProgressBothWays) {
    struct Row {
        float finger;    // held there until the blades have caught up
        float progress;  // what the cut shows then
        const char* what;
    } rows[] = {
        {heightAt(0.8f), 0.8f, "most of the way"},
        {heightAt(0.25f), 0.25f, "dragged back down"},
        {heightAt(0.6f), 0.6f, "up again"},
        {300, 1, "far above the finish: no over-rotation or over-darkening"},
        {heightAt(1), 1, "at the finish"},
        {-760, 0, "below the start: nothing undone beyond the start"},
    };
    press({0, kStartY + 40});
    step();
    for (const Row& r : rows) {
        holdAt({0, r.finger}, 420);
        ASSERT_NEAR(height(), r.finger, 0.05f) << r.what;
        expectCut(r.progress, r.what);
    }
    release({0, -760});
    step();
}

struct ReleaseRow {
    float y;
    bool finishes;
};

class ScissorRelease : public ScissorTest, public ::testing::WithParamInterface<ReleaseRow> {};

TEST_P(ScissorRelease, OnlyStrictlyAboveTheFinishingHeightFinishes) {
    const ReleaseRow r = GetParam();
    placeAt(r.y);
    frontSnip->setEnabled(true);
    scissor->Drop(engine::PointerEvent{});
    EXPECT_FALSE(frontSnip->enabled());  // the snipping stops either way
    EXPECT_EQ(scissor->finished, r.finishes);
    EXPECT_EQ(front->touchTarget, !r.finishes);
    step();
    EXPECT_EQ(front->node()->getComponent<story::Glintra_Heat>() == nullptr, r.finishes);
    if (r.finishes) {
        EXPECT_EQ(front->material(), nullptr) << "the haze's material left with it";
    }
    step(7);
    EXPECT_FALSE(scroller->active) << "still within the 0.3 s pause";
    step();
    EXPECT_EQ(scroller->active, r.finishes);
    EXPECT_EQ(scroller->forwardLimit().y, r.finishes ? 1024 : 0);
    EXPECT_EQ(height(), r.y) << "the scissors stay where they were released";
}

INSTANTIATE_TEST_SUITE_P(Heights, ScissorRelease,
                         ::testing::Values(ReleaseRow{-250, false}, ReleaseRow{-200, false},
                                           ReleaseRow{-199.9f, true}, ReleaseRow{120, true}));

TEST_F(ScissorTest, AReleaseShortOfTheFinishLeavesTheScissorsToBeDraggedOnThenADragFinishes) {
    // Up to most of the way, released there: not yet cut, the snipping stops.
    press({0, kStartY + 40});
    step();
    holdAt({0, heightAt(0.8f)}, 300);
    release({0, heightAt(0.8f)});
    step();
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(scissor->finished);
    EXPECT_FALSE(frontSnip->enabled());
    EXPECT_FALSE(backSnip->enabled());
    expectCut(0.8f, "released short");

    // The next drag starts from there; released above the finish, it cuts.
    press({0, height() + 100});
    step();
    holdAt({0, 260}, 60);
    EXPECT_TRUE(frontSnip->enabled());
    EXPECT_GT(height(), kFinishY);
    release({0, 260});
    step();
    EXPECT_EQ(drops, 2);
    EXPECT_TRUE(scissor->finished);
    EXPECT_FALSE(frontSnip->enabled());
    expectCut(1, "cut");
    step(10);
    EXPECT_TRUE(scroller->active);
    EXPECT_EQ(scroller->forwardLimit().y, 1024);

    // Nothing reaches the scissors any more, and a drop called all the same changes nothing: the
    // snipping is not touched and the scroller is not handed on a second page.
    auto& input = world.service<engine::InputDispatcher>();
    EXPECT_NE(input.hitTest(px({0, height() + 100})), front->node());
    frontSnip->setEnabled(true);
    float at = height();
    scissor->Drop(engine::PointerEvent{});
    step(30);
    EXPECT_TRUE(frontSnip->enabled());
    EXPECT_EQ(scroller->forwardLimit().y, 1024);
    EXPECT_EQ(height(), at);
}

}  // namespace
