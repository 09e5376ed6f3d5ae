// The page types as scene data: tests/fixtures/chapter/scenes/pages.json binds the page-settled
// event to every gate by name, and one reading through it plays each of them.
#include <gtest/gtest.h>

#include "engine/core/assets.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/input/input_types.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/chapter/chapter_gate_types.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;

namespace {

class PageSceneTest : public ChapterTest {
protected:
    // The scene brings its own canvas, so the code-made one of ChapterTest is not built.
    void SetUp() override {
        engine::Screen::setSize(1080, 1920);
        world.clock().setTargetFrameRate(30);
        engine::Assets::setRoot(STORY_SOURCE_DIR "/tests/fixtures/chapter");
        engine::registerUiTypes(types);
        engine::registerInputTypes(types);
        story::registerPageTypes(types);
        loader = &engine::installSceneLoader(world, types);
        loader->setErrorSink({});
    }
    std::string errorsText() const {
        std::string s;
        for (auto& e : loader->errors()) s += e.text() + "\n";
        return s;
    }
    Node* find(const char* path) const { return world.findPath(path); }

    engine::TypeRegistry types;
    engine::SceneLoader* loader = nullptr;
};

TEST_F(PageSceneTest, OneReadingThroughEveryGateOfTheScene) {
    ASSERT_TRUE(world.loadSceneNow("pages")) << errorsText();
    ASSERT_TRUE(loader->errors().empty()) << errorsText();
    step();
    auto* s = find("Canvas/pages")->getComponent<PageScroller>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pageCount(), 6);
    auto direction = types.readField(world, "Canvas/pages:PageScroller.movementDirection");
    ASSERT_TRUE(direction.value) << direction.error;
    EXPECT_EQ(*direction.value, "Horizontal");
    s->m_TargetItemSelected.addListener([this](int i) { reports.push_back(i); });

    // The first drag on the hint fades it out and leaves the page where it is.
    Node* hint = find("Canvas/hint");
    drag({0, -300}, {-300, 0});
    EXPECT_EQ(contentOf(s).x, 0);
    step(30);
    EXPECT_FALSE(hint->activeSelf());

    // Page 1 hides the overlay at sibling index 1.
    turnPage(s);
    EXPECT_EQ(reports, Ints{1});
    EXPECT_FALSE(find("Canvas/overlays/o1")->activeSelf());
    EXPECT_TRUE(find("Canvas/overlays/o0")->activeSelf());

    // Page 2 is locked until its panel hands the scroller back.
    turnPage(s);
    EXPECT_EQ(reports, (Ints{1, 2}));
    EXPECT_FALSE(s->active);
    drag({250, 0}, {-700, 0});
    EXPECT_FLOAT_EQ(contentOf(s).x, -1280);
    s->active = true;
    s->forceStartScroll();

    // Page 3 is gated by its scroll-in: two pictures of 13 drag events each.
    turnPage(s);
    EXPECT_EQ(reports, (Ints{1, 2, 3}));
    EXPECT_FALSE(s->active);
    const float step30 = 30 / kPixelsPerUnit;  // 30 pixels: 1 of progress at 30 frames a second
    press({0, 0});
    step();
    for (int k = 0; k < 26; ++k) {
        moveTo({k % 2 == 0 ? step30 : 0, 0});
        step();
    }
    release({0, 0});
    EXPECT_FLOAT_EQ(find("Canvas/pages/content/p3/b")->anchoredPosition().x, 0);
    step(12);
    EXPECT_TRUE(s->active);
    EXPECT_FLOAT_EQ(s->forwardLimit().x, -2560);

    turnPage(s);
    s->ScrollToSnapPosition(5, 1);
    stepUntilIdle(s);
    EXPECT_EQ(reports, (Ints{1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(contentOf(s).x, -3200);
}

}  // namespace
