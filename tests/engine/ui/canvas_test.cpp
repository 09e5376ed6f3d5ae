// Canvas sizing from the screen and its scaler, and mapping between screen and canvas.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

using namespace engine;

namespace {

// Builds canvases with a scaler on a screen of a chosen size and checks their scale, size,
// coordinate mapping and draw order. The screen size is static and not part of the world, so each
// test sets it before making a canvas. A new canvas is sized at once, while a later screen change
// reaches it with the next step.
class CanvasTest : public ::testing::Test {
protected:
    Canvas* makeCanvas(float match) {
        Node* n = world.createNode("Canvas");
        n->makeRect();
        // The scaler goes on before the canvas, so it is already there when the canvas first works
        // out its scale.
        n->addComponent<CanvasScaler>()->matchWidthOrHeight = match;
        return n->addComponent<Canvas>();
    }
    World world;
};

// The scale is (w / 640)^(1 - match) * (h / 1024)^match, and the canvas size is the screen divided
// by it. For 1080 x 1920 matched by height: 1920 / 1024 = 1.875 and 1080 / 1.875 = 576.
TEST_F(CanvasTest, ScalerFitsTheReferenceResolutionToTheScreen) {
    struct Case {
        int w, h;
        float match;
        float scale;
        Vec2 size;
    };
    const Case cases[] = {
        {1080, 1920, 1, 1.875f, {576, 1024}},                // tall phone, height matched
        {1536, 2048, 0, 2.4f, {640, 853.333f}},              // tablet, width matched
        {640, 1024, 0.5f, 1, {640, 1024}},                   // the reference itself
        {1280, 1024, 0.5f, 1.41421f, {905.097f, 724.077f}},  // halfway between 2x and 1x in log space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        Screen::setSize(c.w, c.h);
        Canvas* canvas = makeCanvas(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
        EXPECT_NEAR(canvas->node()->size().x, c.size.x, 1e-2);
        EXPECT_NEAR(canvas->node()->size().y, c.size.y, 1e-2);
        EXPECT_EQ(canvas->node()->worldPosition(), (Vec3{0, 0, 0}));
        destroy(canvas->node());
        world.step();
    }
}

// The canvas origin is the screen centre. Pixel (0, 0) gives (0 - 540) / 1.875 = -288 and (960 -
// 0) / 1.875 = 512.
TEST_F(CanvasTest, ScreenAndCanvasPointsMapBothWays) {
    Screen::setSize(1080, 1920);
    Canvas* canvas = makeCanvas(1);  // 576 x 1024 units
    struct Case {
        Vec2 screen, canvasPoint;
    };
    const Case cases[] = {
        {{540, 960}, {0, 0}},
        {{0, 0}, {-288, 512}},  // top-left corner: y flips
        {{1080, 1920}, {288, -512}},
        {{1080, 0}, {288, 512}},
    };
    for (const auto& c : cases) {
        Vec2 p = canvas->screenToCanvas(c.screen);
        EXPECT_NEAR(p.x, c.canvasPoint.x, 1e-3);
        EXPECT_NEAR(p.y, c.canvasPoint.y, 1e-3);
        Vec2 back = canvas->canvasToScreen(c.canvasPoint);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3);
    }
}

TEST_F(CanvasTest, LayoutFollowsTheScreenFromTheNextFrameOn) {
    Screen::setSize(640, 1024);
    Canvas* canvas = makeCanvas(0);
    Node* full = canvas->node()->addChild("full");
    full->rect().anchorMin = {0, 0};
    full->rect().anchorMax = {1, 1};
    // Stretched anchors with no size delta make the child exactly as large as the canvas, so its
    // size shows when the layout ran.
    full->rect().sizeDelta = {};
    Screen::setSize(1280, 1024);  // twice as wide: width matched, scale 2
    EXPECT_EQ(full->size(), (Vec2{640, 1024}));
    world.step();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    EXPECT_EQ(full->size(), (Vec2{640, 512}));
}

TEST_F(CanvasTest, NestedCanvasTakesTheRootScaleAndKeepsItsRect) {
    Screen::setSize(1280, 2048);
    Canvas* root = makeCanvas(0);
    Node* inner = root->node()->addChild("inner");
    inner->rect().sizeDelta = {100, 50};
    auto* nested = inner->addComponent<Canvas>();
    world.step();
    // 1280 / 640 from the root's scaler; the nested canvas has none of its own.
    EXPECT_FLOAT_EQ(nested->scaleFactor(), 2);
    EXPECT_EQ(inner->size(), (Vec2{100, 50}));
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(Canvas::rootCanvasOf(inner), root);
    EXPECT_EQ(Canvas::rootCanvasesInDrawOrder(world), std::vector<Canvas*>{root});
}

TEST_F(CanvasTest, DrawOrderSortsByOrderThenHierarchy) {
    Screen::setSize(640, 1024);
    Canvas* a = makeCanvas(0);
    Canvas* b = makeCanvas(0);
    Canvas* c = makeCanvas(0);
    a->sortOrder = 2;
    // `b` and `c` share the default order, so they stay in hierarchy order, and `a` with the
    // higher order is drawn last.
    EXPECT_EQ(Canvas::rootCanvasesInDrawOrder(world), (std::vector<Canvas*>{b, c, a}));
    c->node()->setActive(false);
    b->setEnabled(false);
    // An inactive node and a disabled component both take a canvas off the list.
    EXPECT_EQ(Canvas::rootCanvasesInDrawOrder(world), (std::vector<Canvas*>{a}));
}

}  // namespace
