// Chapter one's stage on code-made chapters: the opening's second layer and the song started by
// switching the music source on, the page handler's branches (the switch second from the end,
// the constellation page third from the end, the shake on page 2) after the base behaviour, and
// the state the shake leaves behind.
#include "game/stages/chapter1.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/event_system.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/render/camera.hpp"
#include "game/effects/lumora_blur_steam.hpp"
#include "game/home/pref_keys.hpp"
#include "game/panels/interactive_stars.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace chaptertest;
using engine::AudioClip;
using engine::FadeGroup;
using engine::Image;
using story::chapter1;
using story::Lumora_Blur_Steam;

namespace {

class ChapterOneTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        music->playOnEnable = true;  // as the home's music source: it plays when switched on
    }

    /// The stage over a `pages`-page scroller: child 0 of the stage node holds the scroller,
    /// child 1 the layer (inactive), and page 2 a framed photo to shake. Without a quote the
    /// opening does nothing, so the page handler can be tried alone.
    chapter1* makeStage(int pages, AudioClip* quote = nullptr) {
        Node* stageNode = canvasNode->addChild("stage");
        stageNode->makeRect();
        PageScroller* scroller = makeScroller(MovementDirection::Horizontal, pages);
        scroller->node()->setParent(stageNode);
        layer = stageNode->addChild("layer");
        layer->setActive(false);
        pageArea = scroller->node()->addComponent<FadeGroup>();
        pageArea->alpha = 0;
        frameLayer = stageNode->addChild("frame")->addComponent<FadeGroup>();
        frameLayer->alpha = 0;
        if (pages > 2) {
            Node* frameNode = scroller->snapChildren[2]->addChild("frame");
            frame = frameNode->addComponent<Image>();
            photo = frameNode->addChild("photo")->addComponent<Image>();
        }
        auto* stage = stageNode->addComponent<chapter1>();
        stage->scrollSnap = scroller;
        stage->chapterNumber = 1;
        stage->song = song;
        stage->quote = quote;
        stage->quoteString = "a quote";
        stage->canvas = pageArea;
        stage->canvasGroup = frameLayer;
        stage->shake = photo;
        return stage;
    }

    Lumora_Blur_Steam* steam() const { return camera->node()->getComponent<Lumora_Blur_Steam>(); }
    engine::Color pageColor(const chapter1* stage, int page) const {
        return stage->scrollSnap->snapChildren[static_cast<size_t>(page)]->getComponent<Image>()->color;
    }

    Node* layer = nullptr;
    FadeGroup* pageArea = nullptr;
    FadeGroup* frameLayer = nullptr;
    Image* frame = nullptr;
    Image* photo = nullptr;
};

// --- Opening ---------------------------------------------------------------------------------

TEST_F(ChapterOneTest, SongStartsFromTheBeginningUnlessItWasAlreadyPlaying) {
    for (bool same : {true, false}) {
        SCOPED_TRACE(same ? "same song" : "another song");
        music->setClip(same ? song : other);
        music->loop = true;
        music->play();
        step(2);
        music->setTimeSamples(3 * engine::kMixerRate);
        step();
        chapter1* stage = makeStage(4, tone("quote", 1));
        const int64_t time = music->timeSamples();  // where the opening will find the music
        step();                                     // the opening: music stopped, the quote plays
        EXPECT_FALSE(music->clip());

        // Quote length - 0.3 s, then 0.1 s: the song is switched on at volume 0.
        for (int i = 0; i < 60 && music->clip().get() != song; ++i) step();
        ASSERT_EQ(music->clip().get(), song);
        EXPECT_TRUE(music->isPlaying());
        EXPECT_TRUE(music->loop);
        const int64_t from = same ? time : 0;
        EXPECT_GE(music->timeSamples(), from);
        EXPECT_LE(music->timeSamples(), from + engine::kMixerRate / 30);

        // The frame layer is up after 0.5 s, the pages and the volume after 0.7 s.
        step(16);
        EXPECT_EQ(frameLayer->alpha, 1);
        EXPECT_LT(pageArea->alpha, 1);
        step(6);
        EXPECT_EQ(pageArea->alpha, 1);
        EXPECT_EQ(music->volume(), 1);
        EXPECT_TRUE(pageArea->blocksInput);

        engine::destroyNow(stage->node());
        step();
    }
}

// --- Page handler ----------------------------------------------------------------------------

TEST_F(ChapterOneTest, InAFourPageChapterPageTwoIsTheSwitchAndDoesNotShake) {
    chapter1* stage = makeStage(4);
    stage->onLastItem(2);
    step();
    EXPECT_EQ(pageColor(stage, 2), (engine::Color{0, 0, 0, 0}));
    EXPECT_TRUE(layer->activeSelf());
    EXPECT_EQ(steam(), nullptr);
    EXPECT_EQ(photo->color, engine::Color::white());
    EXPECT_TRUE(frame->touchTarget);
}

TEST_F(ChapterOneTest, TheLastPageRunsOnlyTheBaseEnding) {
    chapter1* stage = makeStage(6);
    stage->onLastItem(5);
    step();
    EXPECT_EQ(prefs->getInt(story::pref::chapter, 0), 2);
    EXPECT_TRUE(stage->scrollSnap->active);
    EXPECT_FALSE(layer->activeSelf());
    EXPECT_EQ(pageColor(stage, 4), engine::Color::white());
    EXPECT_EQ(steam(), nullptr);
}

TEST_F(ChapterOneTest, ThirdFromTheEndStartsTheStarsAndLocksThePage) {
    chapter1* stage = makeStage(6);
    auto* stars = stage->scrollSnap->snapChildren[3]->addComponent<story::InteractiveStars>();
    stage->onLastItem(3);
    EXPECT_TRUE(stars->started());
    EXPECT_FALSE(stage->scrollSnap->active);
    EXPECT_FALSE(layer->activeSelf());
}

TEST_F(ChapterOneTest, ThePhotoBouncesIntoPlaceAndTheSteamIsGoneAfterwards) {
    chapter1* stage = makeStage(7);
    stage->onLastItem(2);
    ASSERT_NE(steam(), nullptr);
    EXPECT_FALSE(frame->touchTarget);
    step();
    // Early on the photo is off to the right and up, turned, faint, under steam.
    Vec2 early = photo->node()->anchoredPosition();
    EXPECT_GT(early.x, 100);
    EXPECT_GT(early.y, 10);
    EXPECT_GT(photo->node()->localEulerAngles().z, 5);
    EXPECT_LT(photo->color.a, 0.5f);

    step(4 * 30 + 2);
    EXPECT_EQ(photo->node()->anchoredPosition(), (Vec2{0, 0}));
    EXPECT_EQ(photo->node()->localEulerAngles().z, 0);
    EXPECT_EQ(photo->color, engine::Color::white());
    EXPECT_EQ(steam(), nullptr);
    EXPECT_TRUE(frame->touchTarget);
    EXPECT_FALSE(layer->activeSelf());
}

}  // namespace
