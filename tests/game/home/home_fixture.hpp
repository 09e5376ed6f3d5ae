// The home screen for tests: tests/fixtures/home staged into the case's scratch folder with the
// story's mixer and a music tone made in code, a world that loads it through the scene loader
// with every engine and story type registered, preferences in the scratch folder, and the
// eased values the home screen's tweens should give.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/data/data.hpp"
#include "engine/input/event_system.hpp"
#include "engine/input/input_types.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/render/render_types.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/game_types.hpp"
#include "game/home/audio_manager.hpp"
#include "game/home/game_controller.hpp"
#include "game/home/settings.hpp"
#include "tests/audio/audio_fixtures.hpp"
#include "tests/support/prefs_support.hpp"
#include "tests/support/scratch_dir.hpp"

namespace hometest {

constexpr int kFps = 30;
constexpr float kTone = 0.5f;  // the music's amplitude

inline double inQuart(double t) { return t * t * t * t; }
inline double inOutQuad(double t) { return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; }
inline double outQuad(double t) { return 1 - (1 - t) * (1 - t); }

/// Copies the fixtures into `dir` and adds the story's mixer and blur shader, a second mixer
/// description that nothing plays through, and four seconds of 440 Hz as the music.
inline void stageAssets(const std::string& dir) {
    namespace fs = std::filesystem;
    fs::copy(std::string(STORY_SOURCE_DIR) + "/tests/fixtures/home", dir, fs::copy_options::recursive);
    fs::create_directories(dir + "/audio/music");
    fs::copy(std::string(STORY_SOURCE_DIR) + "/assets/shaders", dir + "/shaders",
             fs::copy_options::recursive);
    const std::string mixer = std::string(STORY_SOURCE_DIR) + "/assets/audio/mixer.json";
    fs::copy_file(mixer, dir + "/audio/mixer.json");
    fs::copy_file(mixer, dir + "/audio/other.json");
    fixtures::writeFile(
        dir + "/audio/music/home.wav",
        fixtures::wavBytes({}, fixtures::sine(440, 4 * engine::kMixerRate, engine::kMixerRate, kTone)));
}

/// One run of the story's home: preferences, registry, world and loader.
struct HomeWorld {
    explicit HomeWorld(const std::string& dataDir) : prefs(dataDir) {
        engine::registerUiTypes(types);
        engine::registerInputTypes(types);
        engine::registerRenderTypes(types);
        engine::registerAudioTypes(types);
        story::registerGameTypes(types);
        world = std::make_unique<engine::World>();
        world->clock().setTargetFrameRate(kFps);
        loader = &engine::installSceneLoader(*world, types);
        loader->setErrorSink([this](const engine::LoadError& e) { errors += e.text() + "\n"; });
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->step();
    }
    engine::Node* node(const std::string& path) const { return world->findPath(path); }
    template <class T>
    T* get(const std::string& path) const {
        engine::Node* n = node(path);
        return n ? n->getComponent<T>() : nullptr;
    }
    story::GameController* controller() const { return get<story::GameController>("Canvas/home"); }
    engine::Node* rect() const { return node("Canvas/home/rect"); }
    engine::Node* screen(const std::string& name) const { return node("Canvas/home/rect/panel/" + name); }
    engine::FadeGroup* fade(const std::string& screenName) const {
        engine::Node* n = screen(screenName);
        return n ? n->getComponent<engine::FadeGroup>() : nullptr;
    }
    engine::Button* button(const std::string& path) const {
        return get<engine::Button>("Canvas/home/rect/panel/" + path);
    }
    /// The label of chapter n's entry (1..5).
    engine::TextLabel* entryLabel(int n) const {
        return get<engine::TextLabel>("Canvas/home/rect/panel/chapters/scroll/list/c" + std::to_string(n) +
                                      "/name");
    }
    story::Lumora_Blur_Movie* movie() const { return get<story::Lumora_Blur_Movie>("Movie"); }
    engine::AudioMixer& mixer() const { return world->service<engine::AudioSystem>().mixer(); }
    float mixerDb(const char* parameter) const {
        float db = 1;
        EXPECT_TRUE(mixer().getFloat(parameter, db)) << parameter;
        return db;
    }

    engine::PrefsStore prefs;
    engine::TypeRegistry types;
    std::unique_ptr<engine::World> world;
    engine::SceneLoader* loader = nullptr;
    std::string errors;
};

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets);
        stageAssets(assets);
        engine::Assets::setRoot(assets);
        engine::Screen::setSize(1080, 1920);
    }

    /// A fresh run (dropping the last one first), with the home scene loaded but not yet started.
    HomeWorld& load(int width = 1080, int height = 1920) {
        home.reset();
        engine::Screen::setSize(width, height);
        home = std::make_unique<HomeWorld>(data);
        EXPECT_TRUE(home->world->loadSceneNow("home")) << home->errors;
        return *home;
    }
    /// Loads and plays the fade-in through.
    HomeWorld& loadFaded(int width = 1080, int height = 1920) {
        HomeWorld& h = load(width, height);
        h.step(1 + kFps);
        return h;
    }
    /// From the title screen into the chapter list, zoom finished.
    void openChapters(HomeWorld& h) {
        h.button("title/play")->click();
        h.step(kFps);
    }

    const std::string scratch = testsupport::scratchDir("home");
    const std::string assets = scratch + "/assets";
    const std::string data = scratch + "/data";
    std::unique_ptr<HomeWorld> home;
};

}  // namespace hometest
