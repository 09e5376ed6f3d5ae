// The ending choice on a five-page scroller locked on its page (page 3) the way chapter five
// locks it: each press restyles the closing picture, background and caption at once, and 0.3 s
// later the page is released and turned to page 4.
#include "game/panels/choose.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "engine/render/texture.hpp"
#include "game/chapter/disable_on_scene.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;
using engine::Color;
using engine::Image;
using engine::Texture;
using story::Choose;

namespace {

constexpr int kPage = 3;
constexpr int kReleaseFrames = 9;  // 0.3 s at 30 frames a second

Texture* solidTexture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4), 200);
    return Texture::fromPixels(w, h, px.data());
}

class ChooseTest : public ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        scroller = makeScroller(MovementDirection::Horizontal, 5);
        scroller->maxDuration = 0.5f;
        auto* gate = scroller->node()->addComponent<story::DisableOnScene>();
        gate->disableScenes = {kPage};
        scroller->m_TargetItemSelected.addListener([gate](int i) { gate->checkDisable(i); });

        Node* page = scroller->snapChildren[kPage].get();
        bg = page->addChild("bg")->addComponent<Image>();
        bg->node()->rect().sizeDelta = {640, 1024};
        bg->sprite = startBg;
        img = page->addChild("end")->addComponent<Image>();
        img->node()->rect().sizeDelta = {300, 300};
        img->sprite = startImg;
        img->color = {1, 0.9f, 0.8f, 1};
        text = page->addChild("caption")->addComponent<engine::TextLabel>();
        text->text = "what now?";
        choose = page->addComponent<Choose>();
        choose->endText = text;
        choose->endImg = img;
        choose->bg = bg;
        choose->turnback = turnback;
        choose->TBbg = tbBg;

        if (!reachThePage) return;
        // Reached by a turn, as the chapter's pages before it are; the gate locks it.
        scroller->ScrollToSnapPosition(kPage, 1);
        stepUntilIdle(scroller);
        ASSERT_EQ(reports, Ints{kPage});
        ASSERT_FALSE(scroller->active);
    }
    void TearDown() override {
        for (Texture* t : {startImg, startBg, turnback, tbBg}) engine::destroyNow(t);
    }

    Texture* startImg = solidTexture(8, 8);
    Texture* startBg = solidTexture(4, 4);
    Texture* turnback = solidTexture(240, 310);
    Texture* tbBg = solidTexture(16, 16);
    bool reachThePage = true;
    PageScroller* scroller = nullptr;
    Choose* choose = nullptr;
    Image* img = nullptr;
    Image* bg = nullptr;
    engine::TextLabel* text = nullptr;
};

enum class Press { TurnBack, MoveOn };

struct ChoiceCase {
    const char* name;
    std::vector<Press> presses;
    int gap;             // frames between presses
    bool turnbackShown;  // the closing picture took `turnback` at its native size, bg took TBbg
    float alpha;         // the closing picture's alpha
    const char* caption;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choices : public ChooseTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choices, RestyleAtOnceThenReleaseAndTurnToTheNextPage) {
    const ChoiceCase& c = GetParam();
    for (size_t k = 0; k < c.presses.size(); ++k) {
        if (k > 0) step(c.gap);
        if (c.presses[k] == Press::TurnBack)
            choose->TurnBack();
        else
            choose->MoveOn();
    }
    // Restyled before any frame runs.
    EXPECT_EQ(text->text, c.caption);
    EXPECT_EQ(img->sprite.get(), c.turnbackShown ? turnback : startImg);
    EXPECT_EQ(img->node()->size(), c.turnbackShown ? Vec2(240, 310) : Vec2(300, 300));
    EXPECT_FLOAT_EQ(img->color.a, c.alpha);
    if (c.alpha == 0) {
        EXPECT_EQ(img->color, (Color{0, 0, 0, 0}));
    } else {
        EXPECT_EQ(img->color, (Color{1, 0.9f, 0.8f, 1}));  // turning back leaves the colour
    }
    EXPECT_EQ(bg->sprite.get(), c.turnbackShown ? tbBg : startBg);

    // The page holds for 0.3 s after the first press, then the first routine releases it.
    step(kReleaseFrames - 1 - c.gap * static_cast<int>(c.presses.size() - 1));
    EXPECT_FALSE(scroller->active);
    EXPECT_FALSE(scroller->waiting());
    step();
    EXPECT_TRUE(scroller->active);
    EXPECT_TRUE(scroller->waiting());
    EXPECT_FLOAT_EQ(scroller->forwardLimit().x, scroller->pagePosition(kPage + 1));

    stepUntilIdle(scroller);
    EXPECT_EQ(reports, (Ints{kPage, kPage + 1}));  // the next page, once however often it was asked
    EXPECT_FLOAT_EQ(contentOf(scroller).x, scroller->pagePosition(kPage + 1));
    EXPECT_TRUE(scroller->active);
    EXPECT_EQ(text->text, c.caption);  // the last press wins
}

const ChoiceCase kChoices[] = {
    {"TurnBack", {Press::TurnBack}, 0, true, 1, Choose::kTurnBackText},
    {"MoveOn", {Press::MoveOn}, 0, false, 0, Choose::kMoveOnText},
    {"MoveOnThenTurnBackStaysTransparent",
     {Press::MoveOn, Press::TurnBack},
     1,
     true,
     0,
     Choose::kTurnBackText},
    {"ASecondPressBeforeThePageMoves", {Press::TurnBack, Press::MoveOn}, 3, true, 0, Choose::kMoveOnText},
};
INSTANTIATE_TEST_SUITE_P(Choose, Choices, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChooseTest, CaptionsCarryTheChapterNumeral) {
    EXPECT_STREQ(Choose::kTurnBackText, "<size=150%><color=#ff6363>V</color></size>\nanother chance.");
    EXPECT_STREQ(Choose::kMoveOnText, "<size=150%><color=#ff6363>V</color></size>\nmove on.");
}

TEST_F(ChooseTest, MissingPiecesAreSkippedAndThePageIsStillReleased) {
    choose->endImg = {};
    choose->bg = {};
    choose->TurnBack();
    EXPECT_EQ(text->text, Choose::kTurnBackText);
    step(kReleaseFrames);
    stepUntilIdle(scroller);
    EXPECT_TRUE(scroller->active);
    EXPECT_EQ(reports, (Ints{kPage, kPage + 1}));
}

// The page before the choice, with the choice's page dragged part of the way in: its buttons are
// on screen, and a reader may press one before the page is in place.
class ChooseBeforeItsPage : public ChooseTest {
protected:
    ChooseBeforeItsPage() { reachThePage = false; }
    void SetUp() override {
        ChooseTest::SetUp();
        scroller->ScrollToSnapPosition(kPage - 1, 1);
        stepUntilIdle(scroller);
        drag({250, 0}, {-400, 0});
        ASSERT_EQ(reports, Ints{kPage - 1});
    }
};

TEST_F(ChooseBeforeItsPage, APressDoesNothingUntilThePageIsReachedAndHeld) {
    const Vec2 partWay = contentOf(scroller);
    ASSERT_FLOAT_EQ(partWay.x, scroller->pagePosition(kPage - 1) - 400);
    choose->TurnBack();
    choose->MoveOn();
    step(kReleaseFrames + 40);
    // Nothing restyled, nothing turned: the page stays where the drag left it, unreported.
    EXPECT_EQ(text->text, "what now?");
    EXPECT_EQ(img->sprite.get(), startImg);
    EXPECT_EQ(img->color, (Color{1, 0.9f, 0.8f, 1}));
    EXPECT_EQ(bg->sprite.get(), startBg);
    EXPECT_EQ(reports, Ints{kPage - 1});
    EXPECT_FLOAT_EQ(contentOf(scroller).x, partWay.x);

    // Dragged the rest of the way, the page is reported and held, and the choice counts.
    drag({250, 0}, {-400, 0});
    stepUntilIdle(scroller);
    ASSERT_EQ(reports, (Ints{kPage - 1, kPage}));
    EXPECT_FALSE(scroller->active);
    choose->TurnBack();
    EXPECT_EQ(text->text, Choose::kTurnBackText);
    step(kReleaseFrames);
    stepUntilIdle(scroller);
    EXPECT_EQ(reports, (Ints{kPage - 1, kPage, kPage + 1}));
    EXPECT_TRUE(scroller->active);
}

}  // namespace
