// Chapter two's stage on code-made chapters: the scene change (flare, dip, change at the bottom,
// rise) and what the page handler does on each page, after the base behaviour, with the listed
// pages taking precedence over the rule for the page second from the end.
#include "game/stages/chapter2.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/free_scroll_view.hpp"
#include "game/panels/baseball.hpp"
#include "game/panels/interactive_stars.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;
using engine::FadeGroup;
using engine::Image;
using story::chapter2;

namespace {

class ChapterTwoTest : public StageTest {
protected:
    /// The stage over a `pages`-page scroller with what the scene gives it: the backdrop (child
    /// 0), the dusk layer (child 1, hidden), "p1" and "stars", the camera's flare effects (off),
    /// and on the staged pages a picture at child 0 of page 3, page 10's hidden fade group and
    /// switched-off baseball, page 13's switched-off scroll view and page 16's constellations.
    chapter2* makeStage(int pages) {
        Node* stageNode = canvasNode->addChild("stage");
        stageNode->makeRect();
        backdrop = stageNode->addChild("backdrop")->addComponent<Image>();
        dusk = stageNode->addChild("dusk");
        dusk->setActive(false);
        p1 = stageNode->addChild("p1");
        starsLayer = stageNode->addChild("stars");
        starsLayer->setActive(false);
        PageScroller* scroller = makeScroller(MovementDirection::Horizontal, pages);
        scroller->node()->setParent(stageNode);
        pageArea = scroller->node()->addComponent<FadeGroup>();
        auto page = [scroller](int i) { return scroller->snapChildren[static_cast<size_t>(i)].get(); };
        if (pages > 3) people = page(3)->addChild("people")->addComponent<Image>();
        if (pages > 10) {
            ballGroup = page(10)->addComponent<FadeGroup>();
            ballGroup->alpha = 0;
            ballGroup->interactable = false;
            baseball = page(10)->addComponent<story::Baseball>();
            baseball->setEnabled(false);
        }
        if (pages > 13) {
            sky = page(13)->addChild("sky")->addComponent<engine::FreeScrollView>();
            sky->setEnabled(false);
        }
        if (pages > 16) stars = page(16)->addComponent<story::InteractiveStars>();
        movie = camera->node()->addComponent<story::Lumora_Blur_Movie>();
        movie->setEnabled(false);
        glow = camera->node()->addComponent<story::Lumora_Glow_Glow_Color>();
        glow->setEnabled(false);
        glow->Amount = 1.4f;
        auto* stage = stageNode->addComponent<chapter2>();
        stage->scrollSnap = scroller;
        stage->chapterNumber = 2;
        stage->song = song;
        stage->quoteString = "a quote";
        stage->canvas = pageArea;
        stage->darkLibrary = texture("dark library");
        stage->stuffedBg = texture("fair");
        stage->stars = texture("stars");
        stage->darkLibPpl = texture("the two in the dark");
        stage->exclamation = stageNode->addChild("exclamation");
        stage->exclamation->setActive(false);
        stage->zz = stageNode->addChild("zz");
        stage->zz->setActive(false);
        stage->movie = movie;
        stage->bloomFx = glow;
        step();
        return stage;
    }
    engine::Texture* texture(const char* name) {
        const uint8_t white[4] = {255, 255, 255, 255};
        auto* t = engine::Texture::fromPixels(1, 1, white);
        textures.push_back(t);
        names[t] = name;
        return t;
    }
    void TearDown() override {
        for (engine::Texture* t : textures) engine::destroyNow(t);
        StageTest::TearDown();
    }
    Image* pageImage(const chapter2* stage, int i) const {
        return stage->scrollSnap->snapChildren[static_cast<size_t>(i)]->getComponent<Image>();
    }
    bool flareOn() const { return movie->enabled() && glow->enabled(); }

    Image* backdrop = nullptr;
    Node* dusk = nullptr;
    Node* p1 = nullptr;
    Node* starsLayer = nullptr;
    FadeGroup* pageArea = nullptr;
    Image* people = nullptr;
    FadeGroup* ballGroup = nullptr;
    story::Baseball* baseball = nullptr;
    engine::FreeScrollView* sky = nullptr;
    story::InteractiveStars* stars = nullptr;
    story::Lumora_Blur_Movie* movie = nullptr;
    story::Lumora_Glow_Glow_Color* glow = nullptr;
    std::vector<engine::Texture*> textures;
    std::map<const engine::Texture*, std::string> names;
};

// The flare runs a second with the page area deaf; the dip follows; at its bottom the change is
// made and both effects go off at full strength; the page area rises and takes touches again.
// A second scene change starts its glow at threshold 1 again.
TEST_F(ChapterTwoTest, ASceneChangeFlaresDipsChangesAtTheBottomAndRises) {
    chapter2* stage = makeStage(18);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int changes = 0;
        stage->FadeInScene([&changes] { ++changes; });
        EXPECT_FALSE(pageArea->blocksInput);
        step();
        EXPECT_TRUE(flareOn());
        EXPECT_GT(glow->Threshold, 0.9f) << "the glow starts at threshold 1";
        EXPECT_LT(movie->Radius(), 40);
        float lastRadius = movie->Radius();
        int frames = 1;
        for (; changes == 0 && frames < 200; ++frames) {
            // During the flare the page area is up, the blur rises and the glow's threshold falls.
            if (pageArea->alpha == 1) {
                EXPECT_TRUE(flareOn());
                EXPECT_GE(movie->Radius(), lastRadius);
                lastRadius = movie->Radius();
            }
            EXPECT_FALSE(pageArea->blocksInput);
            step();
        }
        ASSERT_EQ(changes, 1);
        EXPECT_NEAR(movie->Radius(), 315, 0.01) << "the flare ends at its strongest";
        EXPECT_NEAR(glow->Threshold, 0.1f, 1e-4);
        EXPECT_FALSE(movie->enabled()) << "off while nothing shows";
        EXPECT_FALSE(glow->enabled());
        EXPECT_EQ(pageArea->alpha, 0);
        for (int i = 0; i < 120 && !pageArea->blocksInput; ++i) {
            EXPECT_FALSE(flareOn());
            step();
        }
        EXPECT_TRUE(pageArea->blocksInput);
        EXPECT_EQ(pageArea->alpha, 1);
        EXPECT_EQ(changes, 1);
    }
}

// Every page index the handler is given, and what it leaves once its changes have run (four
// seconds: past any flare and dip). Pages not listed change nothing, but page n - 2 of a chapter
// where that page is not staged turns transparent and shows the dusk layer.
TEST_F(ChapterTwoTest, EachPageDoesItsOwnChangeAndNothingElse) {
    struct After {
        const char* backdrop = "";  // the backdrop's texture name; "" for none
        bool peopleDark = false, zz = false, exclamation = false;
        bool street = false;  // page 5 shown white
        bool ballpark = false, sky = false, starsSwapped = false, constellations = false, dusk = false;
        bool locked = false;
        bool flared = false;
    };
    struct Case {
        int pages, select;
        After after;
    };
    std::vector<Case> cases;
    for (int i : {0, 1, 2, 4, 7, 8, 9, 11, 12, 14}) cases.push_back({18, i, {}});  // 17 ends the chapter
    cases.push_back(
        {18, 3, {.backdrop = "dark library", .peopleDark = true, .zz = true, .exclamation = true}});
    cases.push_back({18, 5, {.street = true, .flared = true}});
    cases.push_back({18, 6, {.backdrop = "fair"}});
    cases.push_back({18, 10, {.ballpark = true, .locked = true, .flared = true}});
    cases.push_back({18, 13, {.backdrop = "stars", .sky = true}});
    cases.push_back({18, 15, {.starsSwapped = true, .flared = true}});
    cases.push_back({18, 16, {.constellations = true, .locked = true}});  // not the n - 2 rule
    cases.push_back({9, 7, {.dusk = true}});                              // the rule, unstaged page
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.select) + " of " + std::to_string(c.pages));
        chapter2* stage = makeStage(c.pages);
        bool flared = false;
        stage->onLastItem(c.select);
        for (int i = 0; i < 120; ++i) {
            flared = flared || movie->enabled();
            step();
        }
        const After& a = c.after;
        const std::string name = backdrop->sprite ? names[backdrop->sprite.get()] : "";
        EXPECT_EQ(name, a.backdrop);
        if (people) {
            EXPECT_EQ(people->sprite.get() == stage->darkLibPpl.get(), a.peopleDark);
        }
        EXPECT_EQ(stage->zz->activeSelf(), a.zz);
        EXPECT_EQ(stage->exclamation->activeSelf(), a.exclamation);
        if (c.pages == 18) {
            EXPECT_EQ(pageImage(stage, 5)->color == engine::Color::white(), true)
                << "white from the start here";
            EXPECT_EQ(ballGroup->alpha == 1 && ballGroup->interactable, a.ballpark);
            EXPECT_EQ(baseball->enabled(), a.ballpark);
            EXPECT_EQ(sky->enabled(), a.sky);
            EXPECT_EQ(stars->started(), a.constellations);
        }
        EXPECT_EQ(starsLayer->activeSelf(), a.starsSwapped);
        EXPECT_EQ(p1->activeSelf(), !a.starsSwapped);
        EXPECT_EQ(dusk->activeSelf(), a.dusk);
        EXPECT_EQ(pageImage(stage, c.select)->color == engine::Color(0, 0, 0, 0), a.dusk);
        EXPECT_EQ(stage->scrollSnap->active, !a.locked);
        EXPECT_EQ(flared, a.flared);
        EXPECT_TRUE(pageArea->blocksInput) << "every change gives the pages back their touches";
        engine::destroyNow(stage->node());
        engine::destroyNow(movie);
        engine::destroyNow(glow);
        people = nullptr;
        step();
    }
}

// The changes that come at the bottom of a dip wait for it; the ones said to be at once do not.
TEST_F(ChapterTwoTest, WhatIsAtOnceIsAtOnceAndTheRestWaitsForTheBottomOfTheDip) {
    chapter2* stage = makeStage(18);
    pageImage(stage, 5)->color = {1, 1, 1, 0};
    pageImage(stage, 15)->color = {1, 1, 1, 0};
    stage->onLastItem(3);
    EXPECT_TRUE(stage->zz->activeSelf()) << "zz at once";
    EXPECT_FALSE(movie->enabled()) << "page 3 dips without a flare";
    step();
    EXPECT_EQ(backdrop->sprite.get(), nullptr) << "the dark library waits for the bottom";
    step(24);  // 0.8 s of dip
    EXPECT_EQ(backdrop->sprite.get(), stage->darkLibrary.get());
    EXPECT_FALSE(stage->exclamation->activeSelf());
    step(16);  // half a second later, "!"
    EXPECT_TRUE(stage->exclamation->activeSelf());

    stage->onLastItem(15);
    EXPECT_TRUE(starsLayer->activeSelf()) << "the layers swap before the flare";
    EXPECT_FALSE(p1->activeSelf());
    step(20);
    EXPECT_EQ(pageImage(stage, 15)->color.a, 0) << "the picture waits for the bottom of the dip";
    step(40);
    EXPECT_EQ(pageImage(stage, 15)->color, engine::Color::white());

    stage->onLastItem(6);
    EXPECT_EQ(backdrop->sprite.get(), stage->stuffedBg.get());
    stage->onLastItem(13);
    EXPECT_EQ(backdrop->sprite.get(), stage->stars.get());
    EXPECT_TRUE(sky->enabled());
}

}  // namespace
