/*
 * Builds one story world from the options and plays scripts in it. The constructor first sets
 * process-wide state (asset folders, random seed, year, link opener), then fills the type
 * registry, opens the preferences and creates the world that uses them. A script is parsed into
 * steps, and runSteps wraps the world, mixer, screenshots and monkey in callbacks for a
 * ScriptRunner. The runner's frames go through the callback to StoryApp::frame, or to the caller's
 * own frame function. Pictures are written in the background, so their errors are gathered once
 * the steps are over, before the exit code is chosen.
 */
#include "app/story_app.hpp"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/script.hpp"
#include "app/script_runner.hpp"
#include "app/stop_signals.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/open_url.hpp"
#include "engine/core/random.hpp"
#include "engine/data/scene_link.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/input/input_types.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/render_types.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/system_info.hpp"
#include "engine/ui/ui_types.hpp"
#include "game/game_types.hpp"

#ifndef STORY_BUILD_ASSETS_DIR
// Used when the build defines no folder; being relative, it is looked up from the working
// directory.
#define STORY_BUILD_ASSETS_DIR "assets"
#endif

namespace story {
namespace {

// "Type.field" of the first component on the node that is a Type, as JSON text.
std::optional<std::string> readFieldText(const engine::TypeRegistry& types, engine::Node* node,
                                         const std::string& typeAndField) {
    // Splits at the first dot, so "A.b.c" means type "A" and field "b.c". Without a dot the whole
    // text is looked up as a type, and the npos test below rejects it before dot + 1 could wrap
    // round to 0.
    size_t dot = typeAndField.find('.');
    const engine::TypeInfo* type = types.find(typeAndField.substr(0, dot));
    if (!type || dot == std::string::npos) return std::nullopt;
    for (auto& c : node->components()) {
        if (!type->isInstance(c.get())) continue;
        auto value = types.read(c.get(), typeAndField.substr(dot + 1));
        // The first component of the type decides: when its field cannot be read, later ones are
        // not tried.
        if (!value) return std::nullopt;
        return value->dump();
    }
    return std::nullopt;
}

}  // namespace

void registerAllTypes(engine::TypeRegistry& types) {
    engine::registerUiTypes(types);
    engine::registerInputTypes(types);
    engine::registerRenderTypes(types);
    engine::registerAudioTypes(types);
    engine::registerSceneLink(types);
    registerGameTypes(types);
}

std::string StoryApp::assetsFolder(const Options& options) {
    return options.assetsDir.empty() ? std::string(STORY_BUILD_ASSETS_DIR) : options.assetsDir;
}

StoryApp::StoryApp(const Options& options, std::function<void(engine::TypeRegistry&)> extraTypes,
                   std::unique_ptr<engine::PrefsStorage> prefsStorage)
    : options_(options) {
    engine::Assets::setRoot(assetsFolder(options));
    engine::Assets::setOverlay(options.overlayDir);
    // A monkey's run always has a seed, said before anything plays, so that a run that fails or
    // crashes can be played again exactly: the monkey's input and the story's own draws alike.
    if (options_.monkey) {
        // Joins two 32-bit draws, so 1 and 2 give 0x100000002. The cast must come before the
        // shift, since shifting a 32-bit value by 32 is undefined. The result goes into options_,
        // the app's own copy.
        if (!options_.seed)
            options_.seed = (static_cast<uint64_t>(std::random_device{}()) << 32) | std::random_device{}();
        monkey_ = std::make_unique<Monkey>(*options_.seed);
        std::printf("story: the monkey plays with --seed %llu\n",
                    static_cast<unsigned long long>(*options_.seed));
        // Piped output is buffered, and a crash would lose the seed without this flush.
        std::fflush(stdout);
    }
    // Reads options_, not the parameter, so that a seed drawn above for the monkey counts too.
    if (options_.seed) engine::Random::seed(*options_.seed);
    if (options.year) engine::overrideCurrentYear(*options.year);
    if (options.noImageEffects) engine::SystemInfo::setSupportsImageEffects(false);
    registerAllTypes(types_);
    if (extraTypes) extraTypes(types_);

    // The store says on stderr what it found wrong with the file and every save that fails.
    if (prefsStorage) {
        // A storage passed in wins over the data folder, which is then not even worked out.
        prefs_ = std::make_unique<engine::PrefsStore>(std::move(prefsStorage));
    } else {
        std::string dataDir = options.dataDir.empty() ? engine::defaultDataFolder("story") : options.dataDir;
        prefs_ = std::make_unique<engine::PrefsStore>(dataDir);
    }

    // A headless run has nobody to show a browser to, and a test must never start one: a link
    // tapped is only said.
    if (options.headless)
        engine::setUrlOpener([](const std::string& url) {
            std::cerr << "story: would open " << url << "\n";
            return false;
        });

    world_ = std::make_unique<engine::World>();
    // A script plays on the virtual clock in a window too, so that it plays as it does headless.
    world_->clock().setVirtual(options.headless || !options.script.empty());
    // A headless run draws only the frames its screenshots read, unless told to draw them all.
    world_->service<engine::RenderService>().setDrawEveryFrame(!options.headless || options.drawEveryFrame);
    engine::installSceneLoader(*world_, types_);
    // The audio system reads the mixer once; headless runs mix on the virtual clock.
    auto& audio = world_->service<engine::AudioSystem>();
    (void)audio;
    if (options.timings) timings_ = std::make_unique<FrameTimings>(*world_);
}

StoryApp::~StoryApp() {
    // Must come before the world goes: the timings hold a reference to it.
    finishTimings();
    // The world goes while the preferences and the headless link opener are still in place. The
    // type registry, a member declared earlier, outlives both.
    world_.reset();
    prefs_.reset();
    if (options_.headless) engine::setUrlOpener({});
}

bool StoryApp::loadStartScene() {
    std::string name = options_.startScene;
    if (name.empty()) {
        const auto& list = world_->buildList();
        if (list.empty()) {
            std::cerr << "story: no scenes: " << engine::Assets::path("scenes/build.json") << " lists none\n";
            return false;
        }
        name = list.front();
    }
    if (!world_->loadSceneNow(name)) {
        std::cerr << "story: the scene \"" << name << "\" could not be loaded\n";
        return false;
    }
    return true;
}

std::optional<std::string> StoryApp::shot(const std::string& name) {
    // Without a shots folder a screenshot counts as a success and writes nothing.
    if (options_.shotsDir.empty()) return std::nullopt;
    std::error_code ec;
    // The error code keeps this from throwing; a folder that could not be made shows up later as a
    // failed write.
    std::filesystem::create_directories(options_.shotsDir, ec);
    std::string path = options_.shotsDir + "/" + name + ".png";
    engine::PixelImage image = engine::Screenshot::capture();
    if (image.rgba.empty()) return "cannot write " + path + ": no GL context to read the screen from";
    shots_.write(std::move(path), std::move(image));
    return std::nullopt;
}

std::optional<std::vector<Step>> loadScript(const std::string& scriptPath) {
    ParseResult parsed = loadScriptFile(scriptPath);
    if (parsed.error) {
        std::cerr << "story: " << *parsed.error << "\n";
        return std::nullopt;
    }
    // A member of a local is not moved implicitly, so without std::move the steps would be copied.
    return std::move(parsed.steps);
}

int StoryApp::runScript(const std::string& scriptPath) {
    auto steps = loadScript(scriptPath);
    return steps ? runSteps(*steps, scriptPath) : 2;
}

void StoryApp::frame(double seconds, const std::function<void()>& present) {
    if (!timings_) {
        world_->step(seconds);
        if (present) present();
        return;
    }
    auto& render = world_->service<engine::RenderService>();
    // Comparing the count before and after tells whether this frame was drawn, be it by the step
    // or by present.
    const long drawnBefore = render.framesDrawn();
    timings_->frameStarts();
    world_->step(seconds);
    if (present) present();
    timings_->frameShown(render.framesDrawn() != drawnBefore);
}

void StoryApp::finishTimings() {
    if (timings_) timings_->finish();
}

int StoryApp::runSteps(const std::vector<Step>& steps, const std::string& scriptPath,
                       const std::function<bool()>& frame) {
    auto& render = world_->service<engine::RenderService>();
    RunnerHost host;
    // Shared by reference between the two callbacks below; both are used only while this function
    // runs. Once it is set, the caller's frame is not called again.
    bool closed = false;
    host.frame = [this, &frame, &closed] {
        if (!frame)
            this->frame();
        else if (!closed && !frame())
            closed = true;
    };
    host.drawNextFrame = [&render] { render.drawNextFrame(); };
    host.stopRequested = [&closed]() -> std::optional<std::string> {
        // Asked first, so a signal is the reason given even when the window was closed as well.
        if (int sig = stopSignal()) return "stopped by " + signalName(sig);
        if (closed) return std::string("the window was closed");
        return std::nullopt;
    };
    host.shot = [this](const std::string& name) { return shot(name); };
    host.setMixer = [this](const std::string& param, float db) {
        return world_->service<engine::AudioSystem>().mixer().setFloat(param, db);
    };
    host.readField = [this](engine::Node* node, const std::string& typeAndField) {
        return readFieldText(types_, node, typeAndField);
    };
    host.monkey = monkey_.get();
    ScriptRunner runner(*world_, std::move(host));
    // The world's counters run on between runs, so the figures are differences: frame 3 before and
    // 63 after make 60.
    long firstFrame = world_->clock().frameCount();
    long firstDrawn = render.framesDrawn();
    double startTime = world_->clock().time();
    // A failed step outranks a failed picture: a write error becomes the result only when the
    // steps passed, and then only the first one.
    auto failure = runner.run(steps);
    // Every screenshot is on disk before the run counts as played.
    for (const std::string& error : shots_.finish())
        if (!failure) failure = error;
    // Set before the failure is handled, so a failed run has its figures too.
    lastRun_ = {world_->clock().time() - startTime, world_->clock().frameCount() - firstFrame,
                render.framesDrawn() - firstDrawn};
    if (failure) {
        std::cerr << scriptPath << ": " << *failure << "\n";
        if (monkey_)
            std::cerr << "story: the monkey played with --seed " << monkey_->seed()
                      << " (the same seed and --monkey play it again); its last gestures:\n"
                      << monkey_->recentGestures();
        // SIGINT (2) gives 130 and SIGTERM (15) gives 143. A closed window gives 1, as does a
        // failed expectation, even if a signal arrives just after it.
        return runner.stopped() && stopSignal() ? 128 + stopSignal() : 1;
    }
    return 0;
}

}  // namespace story
