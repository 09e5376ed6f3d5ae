// A 1080 x 1920 pixel screen with a root canvas matching 640 x 1024 by height (1.875 pixels per
// unit, 576 x 1024 units), 30 frames a second, page scrollers built in code, and pointer helpers
// that speak canvas units.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/core.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/input/event_system.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_types.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/chapter/page_scroller.hpp"
#include "game/game_types.hpp"
#include "tests/support/scratch_dir.hpp"

namespace chaptertest {

using engine::Node;
using engine::Vec2;
using story::MovementDirection;
using story::PageScroller;
using Ints = std::vector<int>;

/// Fills `types` with every engine and story type and installs the scene loader on `world`
/// over the built assets (the quote template and its pictures come from there); load mistakes are
/// collected in `errors`.
inline engine::SceneLoader& installStoryLoader(engine::World& world, engine::TypeRegistry& types,
                                               std::string& errors) {
    // The built assets: the templates name pictures the build draws.
    engine::Assets::setRoot(STORY_BINARY_DIR "/assets");
    engine::registerUiTypes(types);
    engine::registerInputTypes(types);
    engine::registerRenderTypes(types);
    engine::registerAudioTypes(types);
    story::registerGameTypes(types);
    auto& loader = engine::installSceneLoader(world, types);
    loader.setErrorSink([&errors](const engine::LoadError& e) { errors += e.text() + "\n"; });
    return loader;
}

class ChapterTest : public ::testing::Test {
protected:
    static constexpr float kPixelsPerUnit = 1920.0f / 1024.0f;

    void SetUp() override {
        engine::Screen::setSize(1080, 1920);
        world.clock().setTargetFrameRate(30);
        canvasNode = world.createNode("Canvas");
        canvasNode->makeRect();
        canvasNode->addComponent<engine::CanvasScaler>()->matchWidthOrHeight = 1;
        canvasNode->addComponent<engine::Canvas>();
    }

    /// A scroller filling the canvas with `pages` touchable 640 x 1024 pages; every report is
    /// recorded with its frame. Runs one frame, so the pages are laid out.
    PageScroller* makeScroller(MovementDirection direction, int pages) {
        Node* s = canvasNode->addChild("scroller");
        s->rect().anchorMin = {0, 0};
        s->rect().anchorMax = {1, 1};
        s->rect().sizeDelta = {0, 0};
        Node* content = s->addChild("content");
        content->rect().sizeDelta = {640, 1024};
        for (int i = 0; i < pages; ++i) {
            Node* p = content->addChild("page" + std::to_string(i));
            p->rect().sizeDelta = {640, 1024};
            p->addComponent<engine::Image>();
        }
        auto* scroller = s->addComponent<PageScroller>();
        scroller->movementDirection = direction;
        scroller->content = content;
        scroller->m_TargetItemSelected.addListener([this](int i) {
            reports.push_back(i);
            reportFrames.push_back(frame());
        });
        step();
        return scroller;
    }

    static Vec2 px(Vec2 p) { return {p.x * kPixelsPerUnit + 540, 960 - p.y * kPixelsPerUnit}; }
    void press(Vec2 p) { engine::Input::pointerDown(px(p)); }
    void moveTo(Vec2 p) { engine::Input::pointerMove(px(p)); }
    void release(Vec2 p) { engine::Input::pointerUp(px(p)); }

    /// Presses at `from`, moves by `by` in equal steps over `frames` frames, releases there.
    void drag(Vec2 from, Vec2 by, int frames = 8) {
        press(from);
        step();
        for (int k = 1; k <= frames; ++k) {
            moveTo(from + by * (static_cast<float>(k) / static_cast<float>(frames)));
            step();
        }
        release(from + by);
        step();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step();
    }
    long frame() { return world.clock().frameCount(); }
    /// Runs frames until the scroller has no settle or turn pending (at most ten seconds).
    void stepUntilIdle(const PageScroller* s) {
        for (int i = 0; i < 300 && s->waiting(); ++i) step();
        ASSERT_FALSE(s->waiting());
    }
    /// Drags one full page forward on a horizontal scroller and lets the settle finish.
    void turnPage(const PageScroller* s) {
        drag({250, 0}, {-700, 0});
        stepUntilIdle(s);
    }
    static Vec2 contentOf(const PageScroller* s) { return s->content->anchoredPosition(); }

    engine::World world;
    Node* canvasNode = nullptr;
    std::vector<int> reports;
    std::vector<long> reportFrames;
};

/// A world for chapter stages: the story's loader (scene loads are recorded in `loads`
/// instead of built), fresh preferences, a main camera, and the kept "Audio" node with the event
/// system and the music source, as the home leaves it; `song` and `other` are ten-second clips.
class StageTest : public ChapterTest {
protected:
    void SetUp() override {
        ChapterTest::SetUp();
        loader = &installStoryLoader(world, types, errors);
        world.setBuildList({"home", "1"});
        world.setSceneBuilder([this](engine::World&, const std::string& name) {
            loads.push_back(name);
            return true;
        });
        prefs = std::make_unique<engine::PrefsStore>(testsupport::scratchDir("chapter") + "/data");
        camera = world.createNode("Main Camera")->addComponent<engine::Camera>();
        camera->isMain = true;
        Node* audio = world.createNode("Audio");
        audio->addComponent<engine::EventSystem>();
        music = audio->addComponent<engine::AudioSource>();
        world.keepAcrossLoads(audio);
        song = tone("song", 10);
        other = tone("other", 10);
    }
    void TearDown() override {
        for (engine::AudioClip* c : clips) engine::destroyNow(c);
    }

    /// A clip of `seconds` of a quiet constant signal, freed after the test.
    engine::AudioClip* tone(const char* name, float seconds) {
        engine::AudioClip* c = engine::AudioClip::fromSamples(
            name, std::vector<float>(static_cast<size_t>(seconds * engine::kMixerRate), 0.1f), 1);
        clips.push_back(c);
        return c;
    }

    engine::TypeRegistry types;
    engine::SceneLoader* loader = nullptr;
    std::string errors;
    std::vector<std::string> loads;
    std::unique_ptr<engine::PrefsStore> prefs;
    engine::Camera* camera = nullptr;
    engine::AudioSource* music = nullptr;
    std::vector<engine::AudioClip*> clips;
    engine::AudioClip* song = nullptr;
    engine::AudioClip* other = nullptr;
};

}  // namespace chaptertest
