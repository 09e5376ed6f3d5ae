// How the event system routes presses, drags, clicks, drops and scrolls.
#include <gtest/gtest.h>

#include "tests/engine/input/input_fixture.hpp"

using namespace engine;
using namespace engine::test;
using Log = std::vector<std::string>;

namespace {

// --- Hit testing -----------------------------------------------------------------------------

class HitTest : public InputTest {
protected:
    // Three overlapping images: "back" under "front" (a later sibling), "child" inside "back".
    void SetUp() override {
        InputTest::SetUp();
        back = image(canvasNode, "back", 0, 0, 300, 300);
        child = image(back, "child", -100, 0, 50, 50);
        front = image(canvasNode, "front", 100, 0, 200, 200);
    }
    Node* back = nullptr;
    Node* child = nullptr;
    Node* front = nullptr;
};

TEST_F(HitTest, TopmostDrawnTouchTargetWins) {
    EXPECT_EQ(hit(100, 0), front);   // later sibling over the earlier one
    EXPECT_EQ(hit(-100, 0), child);  // a child draws over its parent
    EXPECT_EQ(hit(-50, 100), back);
    EXPECT_EQ(hit(250, 0), nullptr);  // outside everything but the bare canvas
    front->setSiblingIndex(0);
    EXPECT_EQ(hit(100, 0), back);
}

TEST_F(HitTest, ElementsThatDoNotCatchTouchesLetThemThrough) {
    struct Case {
        const char* what;
        std::function<void(Node* scene, Node* cover)> make;
    };
    std::vector<Case> cases = {
        {"touch target off", [](Node*, Node* cover) { cover->getComponent<Image>()->touchTarget = false; }},
        {"graphic disabled", [](Node*, Node* cover) { cover->getComponent<Image>()->setEnabled(false); }},
        {"node inactive", [](Node*, Node* cover) { cover->setActive(false); }},
        {"fade group not blocking input",
         [](Node*, Node* cover) { cover->addComponent<FadeGroup>()->blocksInput = false; }},
        {"fade group above not blocking input",
         [](Node* scene, Node*) { scene->addComponent<FadeGroup>()->blocksInput = false; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A small holder: only its fade groups count for what is below it, not its rect.
        Node* scene = canvasNode->addChild("scene");
        scene->rect().sizeDelta = {10, 10};
        Node* cover = image(scene, "cover", 100, 0, 200, 200);
        EXPECT_EQ(hit(100, 0), cover);
        c.make(scene, cover);
        EXPECT_EQ(hit(100, 0), front);
        destroy(scene);
        world.step();
    }
}

TEST_F(HitTest, DisabledFadeGroupAndTransparentOrNonInteractableGroupsStillCatch) {
    auto* g = front->addComponent<FadeGroup>();
    g->blocksInput = false;
    g->setEnabled(false);
    EXPECT_EQ(hit(100, 0), front);
    g->setEnabled(true);
    g->blocksInput = true;
    g->alpha = 0;
    g->interactable = false;
    EXPECT_EQ(hit(100, 0), front);
}

TEST_F(HitTest, CanvasSortOrderDecidesBetweenCanvases) {
    Node* overlayNode = world.createNode("Overlay");  // later in the hierarchy: drawn on top
    overlayNode->makeRect();
    auto* overlay = overlayNode->addComponent<Canvas>();
    Node* cover = image(overlayNode, "cover", 100, 0, 100, 100);
    EXPECT_EQ(hit(100, 0), cover);
    overlay->sortOrder = -1;
    EXPECT_EQ(hit(100, 0), front);
    overlay->setEnabled(false);
    overlay->sortOrder = 5;
    EXPECT_EQ(hit(100, 0), front);
}

TEST_F(HitTest, RectFollowsRotationAndScale) {
    front->setLocalEulerAngles({0, 0, 45});  // a 200 diamond reaches 141 along the axes
    EXPECT_EQ(hit(100 + 130, 0), front);
    EXPECT_EQ(hit(100 + 90, 90), nullptr);  // inside the unrotated square, outside the diamond
    front->setLocalScale({0, 0, 1});
    EXPECT_EQ(hit(100, 0), back);  // scaled to nothing covers nothing
}

TEST_F(HitTest, ClipsCutAwayTouchesAsTheyCutAwayDrawing) {
    // Above "child": a slot (x -130..-70, y 30..130) over the back, a photo spilling out of its
    // right edge, and an inner clip (x -140..-60, y 40..60) whose photo spills past both.
    auto clip = [&](Node* parent, const char* name, float x, float y, float w, float h) {
        Node* n = image(parent, name, x, y, w, h);
        n->getComponent<Image>()->touchTarget = false;
        n->addComponent<RectClip>();
        return n;
    };
    Node* slot = clip(back, "slot", -100, 80, 60, 100);
    Node* photo = image(slot, "photo", 30, 20, 50, 40);  // x -95..-45, y 80..120
    Node* inner = clip(slot, "inner", 0, -30, 80, 20);
    Node* innerPhoto = image(inner, "innerPhoto", 0, 0, 100, 30);  // x -150..-50, y 35..65
    struct Case {
        Vec2 at;
        Node* expected;
    };
    const Case cases[] = {
        {{-80, 100}, photo},      {{-60, 100}, back},  // right of the slot
        {{-100, 50}, innerPhoto}, {{-135, 50}, back},  // in the inner clip, left of the slot
        {{-65, 50}, back},                             // in the inner clip, right of the slot
        {{-100, 63}, back},                            // in the slot, above the inner clip
    };
    for (const Case& c : cases) EXPECT_EQ(hit(c.at.x, c.at.y), c.expected) << c.at.x << ", " << c.at.y;
    slot->getComponent<RectClip>()->setEnabled(false);
    EXPECT_EQ(hit(-60, 100), photo);
}

// --- Drags and clicks ------------------------------------------------------------------------

class GestureTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        page = image(canvasNode, "page", 0, 0, 640, 1024);
        pageProbe = page->addComponent<Probe>("page");
        item = image(page, "item", 0, 0, 100, 100);
        button(item);
    }
    Node* page = nullptr;
    Probe* pageProbe = nullptr;
    Node* item = nullptr;
};

TEST_F(GestureTest, DragBeginsPastTheThresholdAndCancelsTheClick) {
    struct Case {
        float dx;
        Log expected;
    };
    std::vector<Case> cases = {
        {0, {"item.click"}},
        {9, {"item.click"}},  // under 10 pixels: still a tap
        {10, {"page.begin", "page.drag", "page.end"}},
        {40, {"page.begin", "page.drag", "page.end"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.dx);
        inputLog.clear();
        gesture({{0, 0}, {c.dx, 0}});
        EXPECT_EQ(inputLog, c.expected);
    }
}

TEST_F(GestureTest, ThresholdComesFromTheEventSystem) {
    canvasNode->addComponent<EventSystem>()->dragThreshold = 50;
    gesture({{0, 0}, {40, 0}});
    EXPECT_EQ(inputLog, (Log{"item.click"}));
}

TEST_F(GestureTest, WithoutDragReceiverAMovedPressStillClicks) {
    pageProbe->setEnabled(false);  // a disabled receiver receives nothing
    gesture({{0, 0}, {30, 0}, {0, 0}});
    EXPECT_EQ(inputLog, (Log{"item.click"}));
}

TEST_F(GestureTest, ClickNeedsReleaseOverTheSameButton) {
    Node* other = image(page, "other", 200, 0, 100, 100);
    button(other);
    pageProbe->setEnabled(false);
    gesture({{0, 0}, {200, 0}});  // released over another button
    gesture({{0, 0}, {0, 300}});  // released over no button
    gesture({{0, 30}, {0, 30}});  // released over a child of the pressed button: still inside it
    EXPECT_EQ(inputLog, (Log{"item.click"}));
}

// A held button is drawn smaller until the finger slides off, the press becomes a drag, or it is
// released; its scale then is what it was. Steps run one frame each; the scale is read after each.
TEST_F(GestureTest, AHeldButtonLooksPressedUntilTheFingerLeavesOrLifts) {
    Node* other = image(page, "other", 200, 0, 100, 100);
    button(other);
    item->setLocalScale({2, 2, 1});
    const float held = 2 * item->getComponent<Button>()->pressedScale;
    enum Act { Down, Move, Up };
    struct Step {
        Act act;
        float x, y;
        float scale;
    };
    struct Case {
        const char* name;
        bool pageDrags;
        std::vector<Step> steps;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"tap", true, {{Down, 0, 0, held}, {Up, 0, 0, 2}}, {"item.click"}},
        {"a small slip stays held",
         true,
         {{Down, 0, 0, held}, {Move, 5, 0, held}, {Up, 5, 0, 2}},
         {"item.click"}},
        {"becomes a drag",
         true,
         {{Down, 0, 0, held}, {Move, 30, 0, 2}, {Move, 0, 0, 2}, {Up, 0, 0, 2}},
         {"page.begin", "page.drag", "page.drag", "page.end"}},
        {"slides off and back",
         false,
         {{Down, 0, 0, held}, {Move, 200, 0, 2}, {Move, 10, 0, held}, {Up, 10, 0, 2}},
         {"item.click"}},
        {"slides off and lifts", false, {{Down, 0, 0, held}, {Move, 0, 300, 2}, {Up, 0, 300, 2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pageProbe->setEnabled(c.pageDrags);
        inputLog.clear();
        for (const Step& s : c.steps) {
            if (s.act == Down) down(s.x, s.y);
            if (s.act == Move) moveTo(s.x, s.y);
            if (s.act == Up) up(s.x, s.y);
            world.step();
            EXPECT_FLOAT_EQ(item->localScale().x, s.scale);
            EXPECT_FLOAT_EQ(other->localScale().x, 1);  // slid over, never pressed
        }
        EXPECT_EQ(inputLog, c.expected);
    }
    // One that does not take presses shows nothing; one disabled while held lets go.
    auto* b = item->getComponent<Button>();
    b->interactable = false;
    down(0, 0);
    world.step();
    EXPECT_FLOAT_EQ(item->localScale().x, 2);
    up(0, 0);
    world.step();
    b->interactable = true;
    down(0, 0);
    world.step();
    b->setEnabled(false);
    EXPECT_FLOAT_EQ(item->localScale().x, 2);
    up(0, 0);
    world.step();
}

TEST_F(GestureTest, DragEventsFireOncePerFrameThePointerMovedWithItsDelta) {
    down(0, 0);
    world.step();
    moveTo(0, 20);
    moveTo(0, 30);  // two moves in one frame: one drag
    world.step();
    world.step();  // no move: no drag
    moveTo(0, 30);
    world.step();  // a move to where it already is: no drag either
    moveTo(5, 30);
    world.step();
    up(5, 30);
    world.step();
    EXPECT_EQ(inputLog, (Log{"page.begin", "page.drag", "page.drag", "page.end"}));
    ASSERT_EQ(pageProbe->drags.size(), 2u);
    EXPECT_EQ(pageProbe->drags[0].delta, (Vec2{0, -30}));  // screen pixels, y down
    EXPECT_EQ(pageProbe->drags[0].canvasDelta(), (Vec2{0, 30}));
    EXPECT_EQ(pageProbe->drags[1].delta, (Vec2{5, 0}));
    EXPECT_EQ(pageProbe->drags[1].pressPosition, px(0, 0));
    EXPECT_EQ(pageProbe->drags[1].pressedNode.get(), item);
    EXPECT_TRUE(pageProbe->drags[1].dragging);
}

TEST_F(GestureTest, PointerPositionIsCurrentInsideHandlers) {
    Vec2 seen;
    auto* hook = item->addComponent<InputHook>();
    hook->addEntry(InputHookKind::Drag).addListener([&](const PointerEvent&) {
        seen = Input::pointerPosition();
    });
    gesture({{0, 0}, {0, 50}, {0, 80}});
    EXPECT_EQ(seen, px(0, 80));
    EXPECT_EQ(Input::pointerPosition(), px(0, 80));
}

TEST_F(GestureTest, DragTargetIsChosenAtThePress) {
    Node* other = image(canvasNode, "other", 0, 300, 200, 200);
    other->addComponent<Probe>("other");
    gesture({{0, 0}, {0, 150}, {0, 300}});
    EXPECT_EQ(inputLog, (Log{"page.begin", "page.drag", "page.drag", "page.end"}));
}

TEST_F(GestureTest, NearestDragReceiverAboveThePressedNodeTakesTheDrag) {
    item->addComponent<Probe>("item");
    gesture({{0, 0}, {0, 50}});
    EXPECT_EQ(inputLog, (Log{"item.begin", "item.drag", "item.end"}));
}

TEST_F(GestureTest, DropGoesToTheReceiverUnderThePointerAfterEndDrag) {
    // The drop receiver at release, not the one pressed; only after a drag.
    Node* bin = image(canvasNode, "bin", 0, 300, 200, 200);
    bin->addComponent<DropProbe>("bin");
    page->addComponent<DropProbe>("page");
    gesture({{0, 0}, {0, 300}});
    gesture({{0, 300}, {0, 300}});  // a tap on the bin is no drop
    gesture({{0, 0}, {0, -300}});   // the page receives its own drop
    EXPECT_EQ(inputLog, (Log{"page.begin", "page.drag", "page.end", "bin.drop", "page.begin", "page.drag",
                             "page.end", "page.drop"}));
}

TEST_F(GestureTest, ScrollGoesToTheNearestReceiverUnderThePointer) {
    Node* inner = image(item, "inner", 0, 0, 20, 20);
    auto scrollAt = [&](float x, float y) {
        moveTo(x, y);
        Input::scroll({0, 1});
        world.step();
    };
    scrollAt(0, 0);  // inner has no receiver, nor item: bubbles to page
    inner->addComponent<Probe>("inner");
    scrollAt(0, 0);
    scrollAt(0, 40);   // over item, beside inner
    scrollAt(0, 600);  // over nothing but the canvas
    EXPECT_EQ(inputLog, (Log{"page.scroll", "inner.scroll", "page.scroll"}));
}

TEST_F(GestureTest, ScrollsInOneFrameMakeOneEvent) {
    Vec2 total;
    int events = 0;
    auto* hook = item->addComponent<InputHook>();
    hook->addEntry(InputHookKind::Scroll).addListener([&](const PointerEvent& e) {
        total += e.scrollDelta;
        ++events;
    });
    moveTo(0, 0);
    Input::scroll({0, 1});
    Input::scroll({0, 2});
    world.step();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(total, (Vec2{0, 3}));
}

TEST_F(GestureTest, ButtonIgnoresPressesUnlessItAcceptsThem) {
    pageProbe->setEnabled(false);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    auto* b = item->getComponent<Button>();
    auto* group = page->addComponent<FadeGroup>();
    std::vector<Case> cases = {
        {"group above not interactable", [&] { group->interactable = false; },
         [&] { group->interactable = true; }},
        {"button not interactable", [&] { b->interactable = false; }, [&] { b->interactable = true; }},
        {"button disabled", [&] { b->setEnabled(false); }, [&] { b->setEnabled(true); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        inputLog.clear();
        c.make();
        gesture({{0, 0}, {0, 0}});
        EXPECT_EQ(inputLog, Log{});
        c.undo();
        gesture({{0, 0}, {0, 0}});
        EXPECT_EQ(inputLog, (Log{"item.click"}));
    }
}

TEST_F(GestureTest, DisabledButtonLetsTheClickGoToTheButtonAbove) {
    pageProbe->setEnabled(false);
    button(page);
    item->getComponent<Button>()->setEnabled(false);
    gesture({{0, 0}, {0, 0}});
    EXPECT_EQ(inputLog, (Log{"page.click"}));
}

TEST_F(GestureTest, TapWithinOneFrameClicks) {
    pageProbe->setEnabled(false);
    down(0, 0);
    up(0, 0);
    world.step();
    EXPECT_EQ(inputLog, (Log{"item.click"}));
}

TEST_F(GestureTest, SecondPressWithoutReleaseEndsTheDragWithoutDrop) {
    down(0, 0);
    world.step();
    moveTo(0, 50);
    world.step();
    down(0, 0);
    world.step();
    up(0, 0);
    world.step();
    EXPECT_EQ(inputLog, (Log{"page.begin", "page.drag", "page.end", "item.click"}));
}

TEST_F(GestureTest, ReceiversDestroyedMidGestureAreLeftAlone) {
    down(0, 0);
    world.step();
    moveTo(0, 50);
    world.step();
    destroy(page);  // takes the pressed item and the drag receiver with it
    moveTo(0, 80);
    world.step();
    moveTo(0, 90);
    up(0, 90);
    world.step();
    EXPECT_EQ(inputLog, (Log{"page.begin", "page.drag"}));  // marked for destruction counts as gone
    gesture({{0, 0}, {0, 50}});                             // nothing left to hit; nothing breaks
    EXPECT_EQ(inputLog.size(), 2u);
}

TEST_F(GestureTest, ReceiverDisabledMidDragGetsNoMoreEvents) {
    down(0, 0);
    world.step();
    moveTo(0, 50);
    world.step();
    pageProbe->setEnabled(false);
    moveTo(0, 80);
    world.step();
    up(0, 80);
    world.step();
    EXPECT_EQ(inputLog, (Log{"page.begin", "page.drag"}));
}

// --- The event system component ---------------------------------------------------------------

TEST_F(InputTest, CurrentEventSystemIsTheMostRecentlyEnabledLiveOne) {
    EXPECT_EQ(EventSystem::current(), nullptr);
    Node* a = world.createNode("a");
    Node* b = world.createNode("b");
    auto* first = a->addComponent<EventSystem>();
    auto* second = b->addComponent<EventSystem>();
    EXPECT_EQ(EventSystem::current(), second);
    second->setEnabled(false);
    EXPECT_EQ(EventSystem::current(), first);
    second->setEnabled(true);
    EXPECT_EQ(EventSystem::current(), second);
    destroy(b);  // counts as gone at once, before the end of the frame frees it
    EXPECT_EQ(EventSystem::current(), first);
    world.step();
    EXPECT_EQ(EventSystem::current(), first);
    a->setActive(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
}

}  // namespace
