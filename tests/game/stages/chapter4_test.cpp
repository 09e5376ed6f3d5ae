// Chapter four's stage on a code-made chapter: the pictures lifted onto the two screen images and
// the effects taking over one after another, the pages deaf while each step runs, the pages the
// handler leaves alone, the opening that leaves the pages' touches to the calendar, and the
// layout pass at the start.
#include "game/stages/chapter4.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/texture.hpp"
#include "game/effects/glintra_broken_screen.hpp"
#include "game/effects/glintra_liquify.hpp"
#include "game/effects/glintra_rain.hpp"
#include "game/effects/glintra_real_vhs.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;
using engine::FadeGroup;
using engine::Image;
using story::chapter4;

namespace {

class ChapterFourTest : public StageTest {
protected:
    /// The stage over an 11-page scroller whose pages carry their picture on child 0, the two
    /// screen images with their effects off, and the camera's glow, off.
    chapter4* makeStage(engine::AudioClip* quote = nullptr) {
        Node* stageNode = canvasNode->addChild("stage");
        stageNode->makeRect();
        PageScroller* scroller = makeScroller(MovementDirection::Horizontal, 11);
        scroller->node()->setParent(stageNode);
        pageArea = scroller->node()->addComponent<FadeGroup>();
        for (size_t k = 0; k < scroller->snapChildren.size(); ++k) {
            auto* picture = scroller->snapChildren[k]->addChild("picture")->addComponent<Image>();
            const uint8_t px[4] = {static_cast<uint8_t>(k * 20), 0, 0, 255};
            sprites.push_back(engine::Texture::fromPixels(1, 1, px));
            picture->sprite = sprites.back();
            pictures.push_back(picture);
        }
        left = stageNode->addChild("left")->addComponent<Image>();
        vhs = left->node()->addComponent<story::Glintra_realVHS>();
        glass = left->node()->addComponent<story::Glintra_BrokenScreen>();
        right = stageNode->addChild("right")->addComponent<Image>();
        rain = right->node()->addComponent<story::Glintra_Rain>();
        liquid = right->node()->addComponent<story::Glintra_Liquify>();
        for (engine::Component* e : std::initializer_list<engine::Component*>{vhs, glass, rain, liquid})
            e->setEnabled(false);
        glow = camera->node()->addComponent<story::Lumora_Glow_Glow_Color>();
        glow->setEnabled(false);
        group = stageNode->addChild("group")->addComponent<engine::VerticalLayoutGroup>();
        group->setEnabled(false);
        auto* stage = stageNode->addComponent<chapter4>();
        stage->scrollSnap = scroller;
        stage->chapterNumber = 4;
        stage->song = song;
        stage->quote = quote;
        stage->quoteString = "a quote";
        stage->canvas = pageArea;
        stage->left = left;
        stage->right = right;
        stage->glow_Color = glow;
        stage->group = group;
        return stage;
    }
    void TearDown() override {
        for (engine::Texture* t : sprites) engine::destroyNow(t);
        StageTest::TearDown();
    }
    /// Runs the step of page `select` to its end, checking that the pages are deaf meanwhile.
    void play(chapter4* stage, int select, int frames) {
        stage->onLastItem(select);
        for (int i = 0; i < frames - 1; ++i) {
            EXPECT_FALSE(pageArea->blocksInput) << "page " << select << ", frame " << i;
            step();
        }
        step(2);
        EXPECT_TRUE(pageArea->blocksInput) << "page " << select;
    }

    FadeGroup* pageArea = nullptr;
    std::vector<engine::Texture*> sprites;
    std::vector<Image*> pictures;
    Image* left = nullptr;
    Image* right = nullptr;
    story::Glintra_realVHS* vhs = nullptr;
    story::Glintra_BrokenScreen* glass = nullptr;
    story::Glintra_Rain* rain = nullptr;
    story::Glintra_Liquify* liquid = nullptr;
    story::Lumora_Glow_Glow_Color* glow = nullptr;
    engine::VerticalLayoutGroup* group = nullptr;
};

// The whole succession: each staged page lifts its picture onto its screen image (leaving the page
// transparent) and runs its effect to its end value, the pages deaf until it is done.
TEST_F(ChapterFourTest, ThePicturesGoToTheScreenImagesAndTheEffectsTakeOverInTurn) {
    chapter4* stage = makeStage();
    step();
    auto lifted = [&](int k, Image* onto) {
        EXPECT_EQ(onto->sprite.get(), sprites[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(pictures[static_cast<size_t>(k)]->color, engine::Color(0, 0, 0, 0)) << k;
    };
    play(stage, 1, 30);  // 1 s
    lifted(1, left);
    EXPECT_TRUE(vhs->enabled());
    EXPECT_FLOAT_EQ(vhs->TRACKING, 0.21f);
    EXPECT_FLOAT_EQ(vhs->GLITCH, 0.634f);
    EXPECT_FLOAT_EQ(vhs->NOISE, 1);
    EXPECT_FLOAT_EQ(vhs->Constrast, 1.2f);

    play(stage, 2, 60);
    lifted(2, right);
    EXPECT_TRUE(rain->enabled());
    EXPECT_FLOAT_EQ(rain->Fade, 1);

    play(stage, 4, 90);
    lifted(4, left);
    EXPECT_EQ(left->node()->getComponent<story::Glintra_realVHS>(), nullptr) << "the tape is gone";
    EXPECT_TRUE(glass->enabled());
    EXPECT_FLOAT_EQ(glass->Fade, 0.2f);

    play(stage, 5, 75);
    lifted(5, right);
    EXPECT_EQ(right->node()->getComponent<story::Glintra_Rain>(), nullptr) << "the rain is gone";
    EXPECT_TRUE(liquid->enabled());
    EXPECT_FLOAT_EQ(liquid->Alpha, 1);
    EXPECT_FLOAT_EQ(liquid->TurnToLiquid, 0.02f);

    // Page 7: the liquify carries on from there (on all along, not switched on again) to alpha 0
    // and liquid 1.02, then goes with the right picture.
    stage->onLastItem(7);
    step();
    EXPECT_TRUE(liquid->enabled());
    EXPECT_GT(liquid->Alpha, 0.99f);
    EXPECT_GE(liquid->TurnToLiquid, 0.02f);
    step(118);
    EXPECT_NEAR(liquid->Alpha, 0, 1e-3);
    EXPECT_NEAR(liquid->TurnToLiquid, 1.02f, 1e-3);
    step(3);
    EXPECT_TRUE(pageArea->blocksInput);
    lifted(7, left);
    EXPECT_EQ(left->node()->getComponent<story::Glintra_BrokenScreen>(), nullptr)
        << "the broken screen is gone";
    EXPECT_EQ(right->node()->getComponent<story::Glintra_Liquify>(), nullptr);
    EXPECT_EQ(right->color, engine::Color(0, 0, 0, 0));

    play(stage, 8, 120);
    lifted(8, right);
    EXPECT_EQ(right->color, engine::Color::white());
    EXPECT_TRUE(glow->enabled());
    EXPECT_FLOAT_EQ(glow->Amount, 2.27f);
    EXPECT_FLOAT_EQ(glow->Threshold, 0.5f);
    step(60);
    EXPECT_TRUE(glow->enabled()) << "the glow stays on";
}

// Page 0, the calendar's pages 3 and 6 (no calendar here) and the pages after 8 change nothing
// and leave the pages' touches alone.
TEST_F(ChapterFourTest, PagesItDoesNotStageAreLeftAlone) {
    chapter4* stage = makeStage();
    step();
    for (int k : {0, 3, 6, 9}) {
        SCOPED_TRACE(k);
        stage->onLastItem(k);
        EXPECT_TRUE(pageArea->blocksInput);
        step(130);
        EXPECT_TRUE(pageArea->blocksInput);
        EXPECT_EQ(pictures[static_cast<size_t>(k)]->color, engine::Color::white());
        EXPECT_EQ(left->sprite.get(), nullptr);
        EXPECT_EQ(right->sprite.get(), nullptr);
        for (engine::Component* e : std::initializer_list<engine::Component*>{vhs, glass, rain, liquid, glow})
            EXPECT_FALSE(e->enabled());
    }
}

// The opening: the pages and the music rise, and the pages stay deaf (the calendar's first
// episode gives them their touches). The group gets one layout pass, on the third frame.
TEST_F(ChapterFourTest, TheOpeningLeavesThePagesTouchesToTheCalendarAndTheGroupIsLaidOutOnce) {
    music->playOnEnable = true;
    chapter4* stage = makeStage(tone("quote", 1));
    std::vector<bool> groupOn;
    for (int i = 0; i < 4; ++i) {
        step();
        groupOn.push_back(group->enabled());
    }
    EXPECT_EQ(groupOn, (std::vector<bool>{false, false, true, false}));
    for (int i = 0; i < 60 && music->clip().get() != song; ++i) step();
    ASSERT_EQ(music->clip().get(), song);
    step(30);
    EXPECT_EQ(pageArea->alpha, 1);
    EXPECT_EQ(music->volume(), 1);
    EXPECT_FALSE(pageArea->blocksInput);
    (void)stage;
}

}  // namespace
