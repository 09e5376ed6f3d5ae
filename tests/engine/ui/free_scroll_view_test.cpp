// The free scroll view, driven through the event system.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/core.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"

using namespace engine;

namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    // A 200 x 200 viewport at the canvas centre over a 600 x 400 content: the content can move
    // 200 units either way horizontally and 100 vertically.
    void SetUp() override {
        Screen::setSize(640, 1024);
        Node* canvas = world.createNode("Canvas");
        canvas->makeRect();
        canvas->addComponent<Canvas>();
        view = canvas->addChild("view");
        view->rect().sizeDelta = {200, 200};
        view->addComponent<Image>();
        content = view->addChild("content");
        content->rect().sizeDelta = {600, 400};
        content->addComponent<Image>();
        scroll = view->addComponent<FreeScrollView>();
        scroll->content = content;
        scroll->inertia = false;
        scroll->onValueChanged.addListener([this](Vec2 v) { values.push_back(v); });
        world.step();
    }
    static Vec2 px(Vec2 canvasPoint) { return {canvasPoint.x + 320, 512 - canvasPoint.y}; }
    /// Presses at `from`, moves by 20 units to pass the drag threshold, then by `by`, and holds.
    void dragBy(Vec2 from, Vec2 by, bool release = true) {
        Input::pointerDown(px(from));
        world.step();
        Vec2 started = from + Vec2{20, 0};
        Input::pointerMove(px(started));
        world.step();
        Input::pointerMove(px(started + by));
        world.step();
        if (release) {
            Input::pointerUp(px(started + by));
            world.step();
        }
    }
    World world;
    Node* view = nullptr;
    Node* content = nullptr;
    FreeScrollView* scroll = nullptr;
    std::vector<Vec2> values;
};

TEST_F(ScrollViewTest, DragsPanTheContentWithinBoundsAndReportThePosition) {
    EXPECT_EQ(scroll->normalizedPosition(), (Vec2{0.5f, 0.5f}));
    dragBy({0, 0}, {50, 30});
    EXPECT_EQ(content->anchoredPosition(), (Vec2{50, 30}));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), scroll->normalizedPosition());
    EXPECT_NEAR(values.back().x, 0.375f, 1e-5);  // the content's left edge 50 units nearer the view's
    EXPECT_NEAR(values.back().y, 0.35f, 1e-5);

    dragBy({0, 0}, {-1000, 1000});  // far past both ends: held where the content still covers the view
    EXPECT_EQ(content->anchoredPosition(), (Vec2{-200, 100}));
    EXPECT_EQ(scroll->normalizedPosition(), (Vec2{1, 0}));

    size_t heard = values.size();
    dragBy({0, 0}, {-100, 100});  // already at the bounds: nothing moves, nothing is reported
    EXPECT_EQ(values.size(), heard);
}

TEST_F(ScrollViewTest, AxesAndTheWheel) {
    struct Case {
        bool horizontal, vertical;
        Vec2 drag, wheel;
        Vec2 expected;
    };
    const Case cases[] = {
        {true, false, {30, 40}, {}, {30, 0}},
        {false, true, {30, 40}, {}, {0, 40}},
        {true, true, {}, {0, 1}, {0, -40}},  // rolled away: the content moves down, shows what is above
        {true, true, {}, {1, 0}, {-40, 0}},
        {false, true, {}, {-2, 1}, {0, 80}},  // a vertical view takes the wheel's larger movement
        {true, false, {}, {0, 1}, {-40, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.horizontal << c.vertical << " wheel " << c.wheel.x << "," << c.wheel.y);
        content->setAnchoredPosition({});
        scroll->horizontal = c.horizontal;
        scroll->vertical = c.vertical;
        if (c.drag.x != 0 || c.drag.y != 0) dragBy({0, 0}, c.drag);
        if (c.wheel.x != 0 || c.wheel.y != 0) {
            Input::pointerMove(px({0, 0}));
            Input::scroll(c.wheel);
            world.step();
        }
        EXPECT_EQ(content->anchoredPosition(), c.expected);
    }
}

TEST_F(ScrollViewTest, SmallerContentStaysInsideAndBoundsHoldWhenSizesChange) {
    content->setSize({100, 400});
    content->setAnchoredPosition({});
    dragBy({0, 0}, {300, 0});
    EXPECT_EQ(content->anchoredPosition(), (Vec2{50, 0}));  // right edges together
    content->setSize({600, 400});
    content->setAnchoredPosition({0, 180});  // moved by code past the top bound
    world.step();
    EXPECT_EQ(content->anchoredPosition(), (Vec2{0, 100}));
}

TEST_F(ScrollViewTest, SetNormalizedPositionMovesTheContent) {
    scroll->setNormalizedPosition({0, 1});
    EXPECT_EQ(content->anchoredPosition(), (Vec2{200, -100}));
    EXPECT_EQ(values.back(), (Vec2{0, 1}));
}

TEST_F(ScrollViewTest, InertiaGlidesOnSlowsDownAndStopsAtTheBounds) {
    scroll->inertia = true;
    dragBy({0, 0}, {-60, 0});
    float x0 = content->anchoredPosition().x;
    world.step();
    float x1 = content->anchoredPosition().x;
    world.step();
    float x2 = content->anchoredPosition().x;
    EXPECT_LT(x1, x0);
    EXPECT_LT(x2, x1);
    EXPECT_LT(x1 - x2, x0 - x1);  // slowing down
    for (int i = 0; i < 300; ++i) world.step();
    EXPECT_GE(content->anchoredPosition().x, -200);
    EXPECT_EQ(scroll->velocity(), (Vec2{}));
}

TEST_F(ScrollViewTest, DestroyedMidDragLeavesTheContentAlone) {
    dragBy({0, 0}, {40, 0}, false);
    EXPECT_TRUE(scroll->isDragging());
    destroy(scroll);
    Input::pointerMove(px({100, 0}));
    world.step();
    Input::pointerMove(px({150, 0}));
    Input::pointerUp(px({150, 0}));
    world.step();
    EXPECT_EQ(content->anchoredPosition(), (Vec2{40, 0}));
    EXPECT_EQ(view->getComponent<FreeScrollView>(), nullptr);
}

TEST_F(ScrollViewTest, ContentDestroyedMidDragIsSafe) {
    dragBy({0, 0}, {40, 0}, false);
    destroy(content);
    world.step();
    Input::pointerMove(px({-50, 0}));
    world.step();
    Input::pointerUp(px({-50, 0}));
    world.step();
    EXPECT_EQ(scroll->normalizedPosition(), (Vec2{}));
    EXPECT_FALSE(scroll->content);
}

}  // namespace
