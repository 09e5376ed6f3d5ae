// Two hundred round trips between the home screen and chapter one, each by the story's own ways
// (the home's chapter start, the chapter's ending back home), leave the engine holding what it held
// after the first: nothing that a trip makes may outlive it.
#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>

#include "app/story_app.hpp"
#include "engine/core/object.hpp"
#include "engine/data/resources.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/render/render_counts.hpp"
#include "engine/render/render_service.hpp"
#include "engine/script/routine.hpp"
#include "engine/script/tween.hpp"
#include "game/chapter/chapter.hpp"
#include "game/home/game_controller.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

// What the engine holds at one moment.
struct Held {
    size_t objects = 0;
    size_t tweens = 0;
    size_t routines = 0;
    size_t resources = 0;  // cached resources (pictures, clips, shaders by name)
    engine::RenderCounts render;
    bool operator==(const Held&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Held& h) {
    return os << "objects " << h.objects << ", tweens " << h.tweens << ", routines " << h.routines
              << ", resources " << h.resources << ", materials " << h.render.materials << ", textures "
              << h.render.textures << " (render targets " << h.render.renderTargets << "), pixel bytes "
              << h.render.pixelBytes << ", GL bytes " << h.render.glBytes;
}

Held heldBy(engine::World& world) {
    Held h;
    h.objects = engine::liveObjectCount();
    h.tweens = world.service<engine::TweenService>().runningCount();
    h.routines = world.service<engine::RoutineService>().runningCount();
    h.resources = world.service<engine::Resources>().loadedCount();
    h.render = engine::renderCounts();
    return h;
}

template <class T>
T* findComponent(engine::World& world) {
    for (engine::Node* root : world.roots())
        if (T* c = root->getComponentInChildren<T>()) return c;
    return nullptr;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok()) << context.error();
        story::Options o;
        o.headless = true;
        o.assetsDir = std::string(STORY_BINARY_DIR) + "/assets";
        o.dataDir = testsupport::scratchDir("soak");
        o.seed = 5;
        app = std::make_unique<story::StoryApp>(o);
        ASSERT_TRUE(app->loadStartScene());
    }

    engine::World& world() { return app->world(); }
    /// Runs frames until the scene is `name` and `more` frames after that; false when it never came.
    bool runUntilScene(const std::string& name, int more) {
        for (int i = 0; i < 600 && world().sceneName() != name; ++i) world().step();
        if (world().sceneName() != name) return false;
        // One frame in each scene is drawn, the last, so that what drawing makes (uploads, render
        // targets, the effects' materials) takes part; the others are not, as in any headless run.
        for (int i = 0; i < more; ++i) {
            if (i + 1 == more) world().service<engine::RenderService>().drawNextFrame();
            world().step();
        }
        return true;
    }
    /// Home to chapter one by the home's chapter start (what its arrow does), and back by the
    /// chapter's ending: its last page reported as settled, as the page scroller reports it, which
    /// saves the progress, fades the pages out and loads the home scene. What the engine held
    /// three frames into the chapter and eight into the home screen (once its fade in shows
    /// something) goes into `inChapter` and `atHome`; false where it stalled.
    bool roundTrip(Held& inChapter, Held& atHome) {
        auto* home = findComponent<story::GameController>(world());
        if (!home) return false;
        home->PlayChapter(1);
        if (!runUntilScene("1", 3)) return false;
        inChapter = heldBy(world());
        auto* stage = findComponent<story::Chapter>(world());
        story::PageScroller* pages = stage ? stage->pageScroller() : nullptr;
        if (!pages) return false;
        pages->m_TargetItemSelected.invoke(pages->pageCount() - 1);
        if (!runUntilScene("home", 8)) return false;
        atHome = heldBy(world());
        return true;
    }

    engine::OffscreenContext context{180, 320};
    std::unique_ptr<story::StoryApp> app;
};

TEST_F(Soak, TwoHundredRoundTripsToChapterOneHoldWhatTheFirstHeld) {
    ASSERT_TRUE(runUntilScene("home", 8));
    Held firstInChapter, firstAtHome;
    ASSERT_TRUE(roundTrip(firstInChapter, firstAtHome));
    // The counts see what a chapter brings and what leaving it takes away (the two scenes
    // happen to load as many pictures and sounds: each frees the other's).
    EXPECT_GT(firstInChapter.objects, firstAtHome.objects);
    EXPECT_GT(firstInChapter.render.glBytes, 0u);
    EXPECT_GT(firstAtHome.render.glBytes, 0u);
    EXPECT_NE(firstInChapter.render.glBytes, firstAtHome.render.glBytes) << "each draws its own pictures";
    // Between its drawn frames a headless run keeps no render target.
    EXPECT_EQ(firstInChapter.render.renderTargets, 0);
    EXPECT_EQ(firstAtHome.render.renderTargets, 0);
    // Nothing is cached from one trip to the next that the first did not already hold: every
    // trip after it finds the chapter and the home screen holding exactly the same.
    for (int trip = 2; trip <= 200; ++trip) {
        Held inChapter, atHome;
        ASSERT_TRUE(roundTrip(inChapter, atHome)) << "trip " << trip;
        ASSERT_EQ(inChapter, firstInChapter) << "in chapter one on trip " << trip;
        ASSERT_EQ(atHome, firstAtHome) << "at home after trip " << trip;
    }
    std::cout << "in chapter one: " << firstInChapter << "\nat home: " << firstAtHome << "\n";
}

}  // namespace
