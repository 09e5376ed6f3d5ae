// Screen-shape adaptation: on four phone and tablet shapes, ScaleCanvas picks the scaler's match,
// and one frame after its start centres the listed scrollers' pages in the cropped direction
// (vertical ones too) and removes itself; the pages stay centred through
// later settles.
#include "game/home/scale_canvas.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "game/chapter/page_area.hpp"
#include "game/chapter/page_scroller.hpp"

namespace {

using engine::Node;
using engine::Vec2;
using story::MovementDirection;
using story::PageScroller;
using story::ScaleCanvas;

constexpr float kSceneMatch = 0.5f;  // what the scene wrote; kept on screens of the design shape

class ScaleCanvasTest : public ::testing::Test {
protected:
    /// A canvas the way a chapter scene has it: scaler, ScaleCanvas listing a horizontal and a
    /// vertical scroller, each with its content at the canvas's top-left corner. The lifecycle
    /// runs once everything is set, as when a scene loads.
    void build(int width, int height) {
        engine::Screen::setSize(width, height);
        world.clock().setTargetFrameRate(30);
        canvas = world.createNode("Canvas");
        canvas->setActive(false);
        canvas->makeRect();
        canvas->rect().sizeDelta = {640, 1024};
        scaler = canvas->addComponent<engine::CanvasScaler>();
        scaler->matchWidthOrHeight = kSceneMatch;
        canvasComponent = canvas->addComponent<engine::Canvas>();
        horizontal = addScroller("horizontal", MovementDirection::Horizontal);
        vertical = addScroller("vertical", MovementDirection::Vertical);
        fit = canvas->addComponent<ScaleCanvas>();
        fit->scaler = scaler;
        fit->scrollSnaps = {horizontal, vertical};
        canvas->setActive(true);
    }

    PageScroller* addScroller(const std::string& name, MovementDirection direction) {
        Node* s = canvas->addChild(name);
        s->rect().anchorMin = {0, 0};
        s->rect().anchorMax = {1, 1};
        s->rect().sizeDelta = {0, 0};
        Node* content = s->addChild("content");
        content->rect().anchorMin = content->rect().anchorMax = {0, 1};
        content->rect().pivot = {0, 1};
        content->rect().sizeDelta = {640, 1024};
        for (int i = 0; i < 4; ++i) {
            Node* p = content->addChild("page" + std::to_string(i));
            p->rect().anchorMin = p->rect().anchorMax = {0, 1};
            p->rect().pivot = {0, 1};
            p->rect().sizeDelta = {640, 1024};
            p->addComponent<engine::Image>();
        }
        auto* scroller = s->addComponent<PageScroller>();
        scroller->movementDirection = direction;
        scroller->content = content;
        return scroller;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step();
    }
    static Vec2 contentOf(const PageScroller* s) { return s->content->anchoredPosition(); }
    Vec2 px(Vec2 canvasPoint) const { return canvasComponent->canvasToScreen(canvasPoint); }

    engine::World world;
    Node* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
    engine::Canvas* canvasComponent = nullptr;
    ScaleCanvas* fit = nullptr;
    PageScroller* horizontal = nullptr;
    PageScroller* vertical = nullptr;
};

struct ScreenCase {
    int width, height;
    float match;
    Vec2 canvasSize;
    Vec2 horizontalMove;
    Vec2 verticalMove;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class Shapes : public ScaleCanvasTest, public ::testing::WithParamInterface<ScreenCase> {};

void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.05) << what;
    EXPECT_NEAR(got.y, want.y, 0.05) << what;
}

TEST_P(Shapes, MatchCanvasSizeAndTheMoveOfEachScrollersContent) {
    const ScreenCase& c = GetParam();
    build(c.width, c.height);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);  // chosen when the component is created

    step();  // the first frame: the routine waits for the scaler's setting to reach the canvas
    ASSERT_NE(canvas->getComponent<ScaleCanvas>(), nullptr);
    expectNear(contentOf(horizontal), {}, "nothing moves on the first frame");
    expectNear(canvas->size(), c.canvasSize, "canvas size");

    step();
    expectNear(contentOf(horizontal), c.horizontalMove, "horizontal content");
    expectNear(contentOf(vertical), c.verticalMove, "vertical content");
    // The limits and the resting places went with the content.
    expectNear(horizontal->forwardLimit(), c.horizontalMove, "horizontal limit");
    expectNear(vertical->forwardLimit(), c.verticalMove, "vertical limit");
    EXPECT_NEAR(horizontal->pagePosition(2), -1280 + c.horizontalMove.x, 0.05);
    EXPECT_NEAR(vertical->pagePosition(2), 2048 + c.verticalMove.y, 0.05);
    EXPECT_EQ(canvas->getComponent<ScaleCanvas>(), nullptr);  // removed itself

    step(30);
    expectNear(contentOf(horizontal), c.horizontalMove, "applied once");
    expectNear(contentOf(vertical), c.verticalMove, "applied once");
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.match);
}

const ScreenCase kShapes[] = {
    // 0.5625: by height, 576 x 1024 units, pages left by half the 64 cropped units.
    {1080, 1920, 1, {576, 1024}, {-32, 0}, {-32, 0}},
    // About 0.4615: about 472.6 units wide.
    {1440, 3120, 1, {472.615f, 1024}, {-83.692f, 0}, {-83.692f, 0}},
    // 0.75: by width, 640 x about 853.3; both scrollers' pages up, the vertical one's too, so its
    // pages keep their captions.
    {1536, 2048, 0, {640, 853.333f}, {0, 85.333f}, {0, 85.333f}},
    // Exactly 0.625: the scene's setting stays and nothing moves.
    {800, 1280, kSceneMatch, {640, 1024}, {0, 0}, {0, 0}},
    // Wider than 3:4 (a desktop window): by height, the whole page centred with room at the sides.
    {800, 600, 1, {1365.333f, 1024}, {362.667f, 0}, {362.667f, 0}},
    // Narrower than 9:21: by width, the whole page centred with room above and below, both scrollers.
    {1080, 2880, 0, {640, 1706.667f}, {0, -341.333f}, {0, -341.333f}},
};
INSTANTIATE_TEST_SUITE_P(ScaleCanvas, Shapes, ::testing::ValuesIn(kShapes), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

TEST_F(ScaleCanvasTest, TheShiftedPagesStayCentredThroughASettleAndATurn) {
    build(1080, 1920);
    step(2);
    ASSERT_EQ(contentOf(horizontal), (Vec2{-32, 0}));
    std::vector<int> reports;
    horizontal->m_TargetItemSelected.addListener([&reports](int i) { reports.push_back(i); });

    // A full page dragged to the left on the horizontal scroller (the vertical one lies under it).
    vertical->node()->setActive(false);
    engine::Input::pointerDown(px({200, 0}));
    step();
    for (int k = 1; k <= 10; ++k) {
        engine::Input::pointerMove(px({200.0f - 90.0f * k, 0}));
        step();
    }
    engine::Input::pointerUp(px({-700, 0}));
    step();
    EXPECT_FLOAT_EQ(contentOf(horizontal).x, -672);  // the limit is the shifted page
    for (int i = 0; i < 60 && horizontal->waiting(); ++i) step();
    EXPECT_EQ(reports, std::vector<int>{1});
    EXPECT_EQ(contentOf(horizontal), (Vec2{-672, 0}));

    horizontal->ScrollToSnapPosition(3, 1);
    for (int i = 0; i < 60 && horizontal->waiting(); ++i) step();
    EXPECT_EQ(reports, (std::vector<int>{1, 3}));
    EXPECT_EQ(contentOf(horizontal), (Vec2{-1952, 0}));
}

TEST_F(ScaleCanvasTest, AScrollerThatIsGoneIsSkippedAndTheRestStillMove) {
    build(1080, 1920);
    engine::destroy(vertical->node());
    step(2);
    EXPECT_EQ(contentOf(horizontal), (Vec2{-32, 0}));
    EXPECT_EQ(canvas->getComponent<ScaleCanvas>(), nullptr);
}

// With PageArea beside it: the canvas around the page is covered, and a window that changes shape
// later is fitted again, the current page centred as if the scene had started at the new shape.
class PageAreaTest : public ScaleCanvasTest {
protected:
    void build(int width, int height) {
        ScaleCanvasTest::build(width, height);
        canvas->setActive(false);
        area = canvas->addComponent<story::PageArea>();
        canvas->setActive(true);
    }
    /// Shown bars' sizes, left, right, top, bottom; an empty size for a hidden one.
    std::vector<Vec2> bars() const {
        std::vector<Vec2> out;
        for (int i = 0; i < 4; ++i) {
            Node* b = area->bar(i);
            out.push_back(b && b->activeSelf() ? b->size() : Vec2{});
        }
        return out;
    }
    story::PageArea* area = nullptr;
};

TEST_F(PageAreaTest, ItCoversTheCanvasAroundThePageAndFitsAReshapedWindowAgain) {
    struct Case {
        const char* name;
        int width, height;
        Vec2 horizontalMove, verticalMove;
        std::vector<Vec2> bars;
    };
    const std::vector<Case> cases = {
        {"a phone: the page is cropped, nothing to cover", 1080, 1920, {-32, 0}, {-32, 0}, {{}, {}, {}, {}}},
        {"a desktop window",
         800,
         600,
         {362.667f, 0},
         {362.667f, 0},
         {{362.667f, 1024}, {362.667f, 1024}, {}, {}}},
        {"a tablet", 1536, 2048, {0, 85.333f}, {0, 85.333f}, {{}, {}, {}, {}}},
        {"very tall", 1080, 2880, {0, -341.333f}, {0, -341.333f}, {{}, {}, {640, 341.333f}, {640, 341.333f}}},
        {"a phone again", 1080, 1920, {-32, 0}, {-32, 0}, {{}, {}, {}, {}}},
    };
    build(cases[0].width, cases[0].height);
    step(3);
    horizontal->turnTo(1);
    step(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::setSize(c.width, c.height);
        step(2);
        expectNear(contentOf(horizontal), {c.horizontalMove.x - 640, c.horizontalMove.y}, "page 1 centred");
        expectNear(contentOf(vertical), c.verticalMove, "vertical content");
        EXPECT_NEAR(horizontal->pagePosition(2), -1280 + c.horizontalMove.x, 0.05) << "later pages too";
        const std::vector<Vec2> got = bars();
        for (int i = 0; i < 4; ++i) expectNear(got[i], c.bars[i], "bar");
    }
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(area->bar(i)->getComponent<engine::Image>()->touchTarget);
}

}  // namespace
