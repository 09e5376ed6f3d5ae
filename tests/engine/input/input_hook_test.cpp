// Input hooks: added, joined and destroyed at run time, as the story's panels use them.
#include <gtest/gtest.h>

#include "tests/engine/input/input_fixture.hpp"

using namespace engine;
using namespace engine::test;
using Log = std::vector<std::string>;

namespace {

// Checks which node's handlers a drag or scroll reaches when a hook sits on a page in front of a
// scroller. Setup nests the page inside the scroller at the same size, so a pointer at the centre
// meets the page first and an unclaimed drag passes up to the scroller's probe. Hook handlers and
// the probe write to one shared log, so a single comparison shows both who received an event and
// in what order. Input calls are followed by a world step before the log is compared.
class InputHookTest : public InputTest {
protected:
    // A scroller with a page on it: the page's drags reach the scroller unless a hook takes them.
    void SetUp() override {
        // Must run first: it empties the log and creates the canvas node that the scroller is
        // attached to.
        InputTest::SetUp();
        scroller = image(canvasNode, "scroller", 0, 0, 640, 1024);
        scroller->addComponent<Probe>("scroller");
        page = image(scroller, "page", 0, 0, 640, 1024);
    }
    static std::function<void(const PointerEvent&)> logAs(std::string what) {
        // The label is captured by value because the handler outlives this call.
        return [what](const PointerEvent&) { inputLog.push_back(what); };
    }
    Node* scroller = nullptr;
    Node* page = nullptr;
};

TEST_F(InputHookTest, HookAddedAtRunTimeCapturesThePagesInputUntilDestroyed) {
    gesture({{0, 0}, {0, 50}});
    EXPECT_EQ(inputLog, (Log{"scroller.begin", "scroller.drag", "scroller.end"}));

    // Even a hook whose only entry is for scrolls takes the drags away from the scroller.
    auto* hook = page->addComponent<InputHook>();
    hook->addEntry(InputHookKind::Scroll).addListener(logAs("hook.scroll"));
    inputLog.clear();
    gesture({{0, 0}, {0, 50}});
    Input::scroll({0, 1});
    world.step();
    // The probe on the scroller also listens for scrolls, so the absence of "scroller.scroll"
    // shows that the hook took that event too.
    EXPECT_EQ(inputLog, (Log{"hook.scroll"}));

    destroy(hook);
    world.step();
    inputLog.clear();
    gesture({{0, 0}, {0, 50}});
    EXPECT_EQ(inputLog, (Log{"scroller.begin", "scroller.drag", "scroller.end"}));
}

TEST_F(InputHookTest, EveryEntryOfTheKindRunsInOrderWithJoinedHandlers) {
    auto* hook = page->addComponent<InputHook>();
    hook->addEntry(InputHookKind::Drag).addListener(logAs("bubbles.drag"));
    hook->addEntry(InputHookKind::Scroll).addListener(logAs("bubbles.scroll"));
    hook->addEntry(InputHookKind::BeginDrag).addListener(logAs("begin"));
    hook->addEntry(InputHookKind::EndDrag).addListener(logAs("end"));
    hook->addEntry(InputHookKind::Drop).addListener(logAs("drop"));
    hook->addEntry(InputHookKind::Drag).addListener(logAs("second.drag"));
    // Another panel joins the hook's first drag and scroll entries.
    ASSERT_NE(hook->entry(InputHookKind::Drag), nullptr);
    // With no index given, the first entry of the kind is returned. So "drift.drag" runs before
    // "second.drag", although it was added later.
    hook->entry(InputHookKind::Drag)->addListener(logAs("drift.drag"));
    hook->entry(InputHookKind::Scroll)->addListener(logAs("drift.scroll"));
    EXPECT_EQ(hook->entryCount(InputHookKind::Drag), 2u);
    // Indexes start at 0: two drag entries occupy 0 and 1, and 2 gives null.
    EXPECT_EQ(hook->entry(InputHookKind::Drag, 2), nullptr);

    gesture({{0, 0}, {0, 50}});
    Input::scroll({0, 1});
    world.step();
    // One move yields both begin and drag. The release yields end, then drop, as the pointer is
    // still over the page.
    EXPECT_EQ(inputLog, (Log{"begin", "bubbles.drag", "drift.drag", "second.drag", "end", "drop",
                             "bubbles.scroll", "drift.scroll"}));
}

TEST_F(InputHookTest, DestroyedMidDragNothingMoreReachesItsHandlers) {
    auto* hook = page->addComponent<InputHook>();
    hook->addEntry(InputHookKind::Drag).addListener(logAs("hook.drag"));
    hook->addEntry(InputHookKind::EndDrag).addListener(logAs("hook.end"));
    down(0, 0);
    world.step();
    moveTo(0, 50);
    world.step();
    destroy(hook);
    moveTo(0, 80);
    world.step();
    up(0, 80);
    world.step();
    // The drag stays with the page's node: the scroller does not take over mid-gesture.
    EXPECT_EQ(inputLog, (Log{"hook.drag"}));
    EXPECT_EQ(page->getComponent<InputHook>(), nullptr);
}

TEST_F(InputHookTest, HandlerDestroyingItsHookOnBeginDragStopsTheSameFramesDrag) {
    auto* hook = page->addComponent<InputHook>();
    hook->addEntry(InputHookKind::BeginDrag).addListener([&](const PointerEvent&) {
        inputLog.push_back("hint.fade");
        destroy(page->getComponent<InputHook>());
    });
    hook->addEntry(InputHookKind::Drag).addListener(logAs("hook.drag"));
    // The move to 50 starts the drag and would also deliver a drag in that frame; the move to 90
    // would deliver another. Neither may be logged.
    gesture({{0, 0}, {0, 50}, {0, 90}});
    EXPECT_EQ(inputLog, (Log{"hint.fade"}));
}

TEST_F(InputHookTest, KindNamesRoundTrip) {
    for (auto kind : {InputHookKind::Scroll, InputHookKind::Drag, InputHookKind::BeginDrag,
                      InputHookKind::EndDrag, InputHookKind::Drop})
        EXPECT_EQ(inputHookKindFromName(inputHookKindName(kind)), kind);
    EXPECT_EQ(inputHookKindFromName("click"), std::nullopt);
}

}  // namespace
