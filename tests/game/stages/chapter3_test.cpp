// Chapter three's stage on a code-made chapter, with its camera effects on the offscreen GL
// context (their levels live in their materials): which index of which handler does what, the
// pages deaf while the rain, its fade-out and the cracking run, the late cracks waiting for the
// eased value to pass 0.1, and the rain never set to 0.56 or more.
#include "game/stages/chapter3.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/offscreen_context.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/system_info.hpp"
#include "game/effects/lumora_distortion_fisheye.hpp"
#include "game/panels/drift_apart.hpp"
#include "tests/game/chapter/chapter_fixture.hpp"

using namespace chaptertest;
using engine::FadeGroup;
using engine::Image;
using story::chapter3;

namespace {

class ChapterThreeTest : public StageTest {
protected:
    static void SetUpTestSuite() {
        context = std::make_unique<engine::OffscreenContext>(108, 192);
        ASSERT_TRUE(context->ok()) << context->error();
    }
    static void TearDownTestSuite() { context.reset(); }

    /// The stage over a 7-page scroller and a first scroller of 9, with "beg" and "angry", the
    /// library, its dark layer, the "!", page 0's picture and page 1's drift-apart, and the three
    /// effects on the camera, off.
    chapter3* makeStage() {
        engine::SystemInfo::setSupportsImageEffects(true);
        // The effects need the GL for their materials; nothing here looks at a drawn frame.
        world.service<engine::RenderService>().setDrawEveryFrame(false);
        Node* stageNode = canvasNode->addChild("stage");
        stageNode->makeRect();
        beg = stageNode->addChild("beg");
        angry = stageNode->addChild("angry");
        angry->setActive(false);
        library = stageNode->addChild("library")->addComponent<Image>();
        darkLayer = stageNode->addChild("dark")->addComponent<FadeGroup>();
        darkLayer->alpha = 0;
        first = makeScroller(MovementDirection::Horizontal, 9);
        first->node()->name = "first";
        first->node()->setParent(stageNode);
        PageScroller* scroller = makeScroller(MovementDirection::Vertical, 7);
        scroller->node()->setParent(stageNode);
        pageArea = scroller->node()->addComponent<FadeGroup>();
        scroller->snapChildren[0]->getComponent<Image>()->color = {0, 0, 0, 1};
        drift = scroller->snapChildren[1]->addComponent<story::DriftApart>();
        fishEye = camera->node()->addComponent<story::Lumora_Distortion_FishEye>();
        drift->fishEye = fishEye;
        vignette = camera->node()->addComponent<story::Lumora_TV_Vignetting>();
        rain = camera->node()->addComponent<story::Lumora_Atmosphere_Rain>();
        glass = camera->node()->addComponent<story::Lumora_TV_BrokenGlass>();
        for (engine::Component* e : std::initializer_list<engine::Component*>{vignette, rain, glass})
            e->setEnabled(false);
        auto* stage = stageNode->addComponent<chapter3>();
        stage->scrollSnap = scroller;
        stage->chapterNumber = 3;
        stage->quoteString = "a quote";
        stage->canvas = pageArea;
        stage->firstSnap = first;
        stage->exclamation = stageNode->addChild("exclamation");
        stage->exclamation->setActive(false);
        stage->libraryBg = library;
        const uint8_t dark[4] = {20, 20, 40, 255};
        darkPicture = engine::Texture::fromPixels(1, 1, dark);
        stage->darkLibrary = darkPicture;
        stage->darkLibrarySprites = darkLayer;
        stage->vignetting = vignette;
        stage->rain = rain;
        stage->broken = glass;
        step();
        return stage;
    }
    void TearDown() override {
        if (darkPicture) engine::destroyNow(darkPicture);
        StageTest::TearDown();
    }
    static float level(const engine::CameraEffect* e, const char* name, float none = -1) {
        auto* m = dynamic_cast<const story::EnabledMaterialEffect*>(e);
        engine::Material* material = m ? m->currentMaterial() : nullptr;
        return material ? material->getFloat(name, none) : none;
    }
    Image* picture(const chapter3* s, int page) const {
        return s->scrollSnap->snapChildren[static_cast<size_t>(page)]->getComponent<Image>();
    }

    static inline std::unique_ptr<engine::OffscreenContext> context;
    Node* beg = nullptr;
    Node* angry = nullptr;
    Image* library = nullptr;
    FadeGroup* darkLayer = nullptr;
    FadeGroup* pageArea = nullptr;
    PageScroller* first = nullptr;
    story::DriftApart* drift = nullptr;
    story::Lumora_Distortion_FishEye* fishEye = nullptr;
    story::Lumora_TV_Vignetting* vignette = nullptr;
    story::Lumora_Atmosphere_Rain* rain = nullptr;
    story::Lumora_TV_BrokenGlass* glass = nullptr;
    engine::Texture* darkPicture = nullptr;
};

// Every handler at every index of the scene's scrollers: only its own indices change anything.
TEST_F(ChapterThreeTest, EachHandlerActsOnItsOwnIndicesOnly) {
    using Handler = void (chapter3::*)(int);
    struct Row {
        const char* name;
        Handler handler;
        std::vector<int> acts;
        int upTo = 9;
    };
    const Row rows[] = {
        {"onLastItem", &chapter3::onLastItem, {1}, 5},  // from 6 on, the base ending (the last page)
        {"setExActive", &chapter3::setExActive, {2}},
        {"targetItemHorz", &chapter3::targetItemHorz, {5, 8}},
        {"lastRain", &chapter3::lastRain, {8}},
        {"FX", &chapter3::FX, {1, 2, 3}},
        {"vignetteFX", &chapter3::vignetteFX, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i <= row.upTo; ++i) {
            if (std::find(row.acts.begin(), row.acts.end(), i) != row.acts.end()) continue;
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(i));
            chapter3* stage = makeStage();
            (stage->*row.handler)(i);
            step(30);
            EXPECT_TRUE(beg->activeSelf());
            EXPECT_FALSE(angry->activeSelf());
            EXPECT_FALSE(stage->exclamation->activeSelf());
            EXPECT_EQ(library->sprite.get(), nullptr);
            EXPECT_EQ(library->color, engine::Color::white());
            EXPECT_EQ(darkLayer->alpha, 0);
            EXPECT_EQ(picture(stage, 0)->color, engine::Color(0, 0, 0, 1));
            EXPECT_FALSE(vignette->enabled());
            EXPECT_FALSE(rain->enabled());
            EXPECT_FALSE(glass->enabled());
            EXPECT_TRUE(first->enabled());
            EXPECT_TRUE(fishEye->enabled()) << "the drift-apart is not relaxed";
            EXPECT_TRUE(pageArea->blocksInput);
            EXPECT_EQ(pageArea->alpha, 1);
            EXPECT_TRUE(loads.empty());
            engine::destroyNow(stage->node());
            for (engine::Component* e :
                 std::initializer_list<engine::Component*>{vignette, rain, glass, fishEye})
                engine::destroyNow(e);
            step();
        }
    }
}

// What each listed index does, read once its changes have run.
TEST_F(ChapterThreeTest, TheListedIndicesSwapTheLayersTheLibraryAndTheEffects) {
    chapter3* stage = makeStage();
    stage->onLastItem(1);
    EXPECT_FALSE(beg->activeSelf());
    EXPECT_TRUE(angry->activeSelf());
    stage->setExActive(2);
    EXPECT_TRUE(stage->exclamation->activeSelf());

    // The library turns dark behind a 0.4 s blink of the pages, then darkens away over 1.5 s.
    stage->targetItemHorz(5);
    EXPECT_EQ(pageArea->alpha, 0);
    EXPECT_EQ(library->sprite.get(), darkPicture);
    EXPECT_EQ(darkLayer->alpha, 1);
    step(11);
    EXPECT_EQ(pageArea->alpha, 0);
    step(2);
    EXPECT_EQ(pageArea->alpha, 1);
    stage->targetItemHorz(8);
    step(43);
    EXPECT_GT(library->color.a, 0);
    EXPECT_EQ(library->color.r, library->color.a);
    step(2);
    EXPECT_FALSE(library->node()->activeSelf());

    // The vignette closes in to 0.4 over 1.5 s and opens again over 1 s, then goes off.
    stage->vignetteFX(1);
    EXPECT_TRUE(vignette->enabled());
    step(46);
    EXPECT_NEAR(vignette->VignettingFull, 0.4f, 1e-4);
    stage->vignetteFX(2);
    step(31);
    EXPECT_EQ(vignette->VignettingFull, 0);
    EXPECT_FALSE(vignette->enabled());
    stage->vignetteFX(3);
    EXPECT_FALSE(first->enabled());

    stage->FX(2);
    step(10);
    EXPECT_FALSE(fishEye->enabled()) << "the drift-apart relaxed its fish-eye and switched it off";
}

// The rain sets in while page 0 brightens from black over 6 s, never set to 0.56 or more, and
// the pages take no touches until it has; the fade-out from 0.548 over 1.5 s holds them too and
// ends with the rain off. The glass cracks over 10 s, the high and big cracks only once the eased
// value has passed 0.1, and stays cracked.
TEST_F(ChapterThreeTest, RainAndGlassHoldThePagesWhileTheyRunAndKeepTheirBounds) {
    chapter3* stage = makeStage();
    stage->lastRain(8);
    EXPECT_TRUE(rain->enabled());
    float highest = 0, lastBrightness = -1;
    int frames = 0;
    for (; !pageArea->blocksInput && frames < 400; ++frames) {
        step();
        highest = std::max(highest, level(rain, "_Value", 0));
        const float b = picture(stage, 0)->color.r;
        EXPECT_GE(b, lastBrightness);
        lastBrightness = b;
    }
    EXPECT_NEAR(frames, 180, 1) << "6 s of rain";
    EXPECT_LT(highest, 0.56f);
    EXPECT_GT(highest, 0.55f);
    EXPECT_EQ(picture(stage, 0)->color, engine::Color::white());

    stage->FX(1);
    EXPECT_FALSE(pageArea->blocksInput);
    step();
    EXPECT_LE(level(rain, "_Value"), 0.548f);
    step(42);
    EXPECT_FALSE(pageArea->blocksInput);
    step(4);
    EXPECT_TRUE(pageArea->blocksInput);
    EXPECT_FALSE(rain->enabled());

    stage->FX(3);
    EXPECT_TRUE(glass->enabled());
    step();
    const float highAtRest = level(glass, "_Value4"), bigAtRest = level(glass, "_Value5");
    frames = 1;
    for (; !pageArea->blocksInput && frames < 400; ++frames) {
        const float seconds = frames / 30.0f;
        // The in-out quad passes 0.1 at sqrt(0.05) of the way: 2.24 s of the 10.
        if (seconds < 2.1f) {
            EXPECT_GT(level(glass, "_Value2"), 0) << seconds;
            EXPECT_EQ(level(glass, "_Value4"), highAtRest) << seconds;
            EXPECT_EQ(level(glass, "_Value5"), bigAtRest) << seconds;
        } else if (seconds > 2.4f) {
            EXPECT_GT(level(glass, "_Value4"), 0) << seconds;
        }
        step();
    }
    EXPECT_NEAR(frames, 300, 1) << "10 s of cracking";
    EXPECT_NEAR(level(glass, "_Value2"), 28.2f, 1e-3);
    EXPECT_NEAR(level(glass, "_Value3"), 35.3f, 1e-3);
    EXPECT_NEAR(level(glass, "_Value4"), 4.59f, 1e-3);
    EXPECT_NEAR(level(glass, "_Value5"), 45.9f, 1e-3);
    EXPECT_TRUE(glass->enabled());
}

}  // namespace
