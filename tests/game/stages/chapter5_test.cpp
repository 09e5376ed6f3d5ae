// Chapter five's stage on a code-made chapter: its own ending on the last page (the glow, then the
// closing layer, then the shared ending), run once and saving no progress; the other pages left
// alone.
#include "game/stages/chapter5.hpp"

#include <gtest/gtest.h>

#include "engine/prefs/prefs_store.hpp"
#include "game/home/pref_keys.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;
using engine::FadeGroup;
using story::chapter5;

namespace {

class ChapterFiveTest : public StageTest {
protected:
    /// The stage over a 5-page scroller whose last page has its closing layer on child 1.
    chapter5* makeStage() {
        Node* stageNode = canvasNode->addChild("stage");
        stageNode->makeRect();
        PageScroller* scroller = makeScroller(MovementDirection::Horizontal, 5);
        scroller->node()->setParent(stageNode);
        pageArea = scroller->node()->addComponent<FadeGroup>();
        Node* last = scroller->snapChildren[4].get();
        last->addChild("picture");
        closing = last->addChild("closing")->addComponent<FadeGroup>();
        closing->alpha = 0;
        glow = camera->node()->addComponent<story::Lumora_Glow_Glow_Color>();
        glow->setEnabled(false);
        auto* stage = stageNode->addComponent<chapter5>();
        stage->scrollSnap = scroller;
        stage->chapterNumber = 5;
        stage->song = song;
        stage->quoteString = "a quote";
        stage->canvas = pageArea;
        stage->glow_Color = glow;
        step();
        return stage;
    }

    FadeGroup* pageArea = nullptr;
    FadeGroup* closing = nullptr;
    story::Lumora_Glow_Glow_Color* glow = nullptr;
};

// The last page: the glow comes on at once; the closing layer waits 1.5 s, then rises over 4 s with
// the glow to amount 2 and threshold 0.5; only then the shared ending's 1.7 s pause and fade-out,
// and home. Nothing is saved, and a second report of the last page changes nothing.
TEST_F(ChapterFiveTest, TheLastPageGlowsClosesAndOnlyThenEndsSavingNothing) {
    engine::PrefsStore::current().setInt(story::pref::chapter, 5);
    chapter5* stage = makeStage();
    stage->onLastItem(4);
    EXPECT_TRUE(stage->fading);
    EXPECT_TRUE(glow->enabled());
    step(44);  // just under 1.5 s
    EXPECT_EQ(closing->alpha, 0);
    step(2);
    stage->onLastItem(4);  // reported again: nothing more
    step(118);             // 4 s of closing
    EXPECT_LT(closing->alpha, 1);
    step(3);
    EXPECT_EQ(closing->alpha, 1);
    EXPECT_FLOAT_EQ(glow->Amount, 2);
    EXPECT_FLOAT_EQ(glow->Threshold, 0.5f);
    EXPECT_EQ(pageArea->alpha, 1) << "the shared ending's pause comes after the closing";
    EXPECT_TRUE(glow->enabled()) << "the glow stays on";
    EXPECT_TRUE(loads.empty());
    for (int i = 0; i < 200 && loads.empty(); ++i) step();
    EXPECT_EQ(loads, (std::vector<std::string>{"home"})) << "home, once";
    EXPECT_EQ(engine::PrefsStore::current().getInt(story::pref::chapter, 0), 5);
}

TEST_F(ChapterFiveTest, OtherPagesDoNothing) {
    chapter5* stage = makeStage();
    for (int k : {0, 2, 3}) {
        stage->onLastItem(k);
        step(30);
    }
    EXPECT_FALSE(stage->fading);
    EXPECT_FALSE(glow->enabled());
    EXPECT_EQ(closing->alpha, 0);
    step(300);
    EXPECT_TRUE(loads.empty());
}

}  // namespace
