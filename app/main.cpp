// story: plays the story in a window, or headless from a script, or checks
// every scene and template. See README.md and docs/script.md.
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/contact_sheet.hpp"
#include "app/options.hpp"
#include "app/stop_signals.hpp"
#include "app/story_app.hpp"
#include "engine/audio/audio_error.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/virtual_audio_device.hpp"
#include "engine/core/assets.hpp"
#include "engine/data/check.hpp"
#include "engine/input/event_system.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "engine/platform/program_folder.hpp"
#include "engine/platform/sdl_audio/sdl_audio_device.hpp"
#include "engine/platform/sdl_window.hpp"

namespace {

using story::Options;

int check(const Options& options) {
    engine::TypeRegistry types;
    story::registerAllTypes(types);
    std::string root = story::StoryApp::assetsFolder(options);
    engine::Assets::setRoot(root);
    // Shaders are compiled on an offscreen context, as a headless run would draw them. Without one
    // they are only parsed: said, and not a problem of the assets.
    engine::OffscreenContext context(16, 16);
    if (!context.ok())
        std::cerr << "story --check: no offscreen GL context (" << context.error()
                  << "): shaders are parsed but not compiled\n";
    auto problems = engine::checkAssets(root, types);
    for (auto& p : problems) std::cerr << p.text() << "\n";
    if (!problems.empty()) {
        std::cerr << "story --check: " << problems.size() << " problem(s) in " << root << "\n";
        return 1;
    }
    std::cout << "story --check: every scene, template, picture, clip" << (context.ok() ? ", shader" : "")
              << " and link in " << root << " is sound\n";
    return 0;
}

int headless(const Options& options) {
    // First, so that a signal at any later point is noted rather than lost or fatal.
    story::installStopSignals();
    // Pictures and render targets come and go in blocks of megabytes. With a fixed threshold the
    // allocator maps each such block on its own and gives it back when it is freed; its adaptive
    // default would keep them in the heap, and a long run's memory would only grow.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // A script that cannot be played is known before anything starts.
    auto steps = story::loadScript(options.script);
    if (!steps) return 2;
    engine::OffscreenContext context(options.width.value_or(1080), options.height.value_or(1920));
    if (!context.ok()) {
        std::cerr << "story: no offscreen GL context: " << context.error() << "\n";
        return 1;
    }
    story::StoryApp app(options);
    auto& audio = app.world().service<engine::AudioSystem>();
    if (!options.audioOut.empty()) {
        auto* device = audio.virtualDevice();
        std::error_code ec;
        auto folder = std::filesystem::path(options.audioOut).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        try {
            if (device) device->writeTo(options.audioOut);
        } catch (const engine::AudioError& e) {
            std::cerr << "story: " << e.what() << "\n";
            return 1;
        }
    }
    if (!app.loadStartScene()) return 1;
    int result = app.runSteps(*steps, options.script);
    if (auto* device = audio.virtualDevice()) {
        try {
            device->closeOutput();
        } catch (const engine::AudioError& e) {
            std::cerr << "story: " << e.what() << "\n";
            result = result ? result : 1;
        }
    }
    const auto& run = app.lastRun();
    if (result == 0) {
        std::printf("story: %s passed: %.2f s of story time, %ld frames, %ld drawn\n", options.script.c_str(),
                    run.storySeconds, run.frames, run.framesDrawn);
        if (auto* monkey = app.monkey())
            std::printf("story: the monkey played %ld gestures, %ld of them stopped short of a page\n",
                        monkey->gestures(), monkey->stoppedShort());
    } else if (int sig = story::stopSignal()) {
        std::cerr << "story: stopped by " << story::signalName(sig) << " after " << run.storySeconds
                  << " s of story time\n";
    }
    return result;
}

// Without --assets, a program with an assets folder beside it (as in the package a phone build
// carries) reads that one; the program the build made, with none beside it, reads the build's.
void findAssetsBesideProgram(Options& options) {
    if (!options.assetsDir.empty()) return;
    std::string folder = engine::programFolder();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::path beside = std::filesystem::path(folder) / "assets";
    if (std::filesystem::is_directory(beside, ec)) options.assetsDir = beside.lexically_normal().string();
}

// Window input goes to the input layer; closing the window ends the loop.
class WindowEvents : public engine::PlatformEvents {
public:
    explicit WindowEvents(engine::Platform& platform) : platform_(platform) {}
    void onPointerDown(engine::Vec2 p) override { engine::Input::pointerDown(p); }
    void onPointerMove(engine::Vec2 p) override { engine::Input::pointerMove(p); }
    void onPointerUp(engine::Vec2 p) override { engine::Input::pointerUp(p); }
    void onScroll(float dx, float dy) override { engine::Input::scroll({dx, dy}); }
    void onBack() override { engine::Input::back(); }
    void onQuit() override { platform_.requestQuit(); }

private:
    engine::Platform& platform_;
};

int windowed(const Options& options) {
    // A script to play in the window is known before anything starts, as headless.
    std::optional<std::vector<story::Step>> steps;
    if (!options.script.empty()) {
        steps = story::loadScript(options.script);
        if (!steps) return 2;
    }
    engine::WindowOptions wo;
    wo.width = options.width.value_or(540);
    wo.height = options.height.value_or(960);
    wo.fullscreen = options.fullscreen;
    engine::SdlWindow window(wo);
    if (!window.ok()) {
        std::cerr << "story: no window: " << window.error() << "\n";
        return 1;
    }
    story::StoryApp app(options);
    if (!app.loadStartScene()) return 1;
    WindowEvents events(window);
    bool audioOpen = false;
    engine::FramePacer pacer;
    // One frame as the window runs it: wait for its turn, take the events, step, show.
    auto windowFrame = [&]() -> bool {
        const double seconds = pacer.wait(app.world().clock().targetFrameRate());
        if (!window.pollEvents(events)) return false;
        // Opening the audio device takes about a tenth of a second: it waits until the first
        // frame is on the screen, so that the story shows at once (that frame's sound is lost).
        // A script keeps the virtual device, its sound mixed on the virtual clock as headless: a
        // device's own pace would let the sound run ahead of frames that came late.
        if (!audioOpen && !steps && app.world().clock().frameCount() > 0) {
            app.world().service<engine::AudioSystem>().setDevice(engine::openAudioDeviceOrNull());
            audioOpen = true;
        }
        app.frame(seconds, [&window] { window.present(); });
        return true;
    };
    if (!steps) {
        while (windowFrame()) {}
        return 0;
    }
    // The script's input goes to the story as a headless run's does, each frame shown.
    const int result = app.runSteps(*steps, options.script, windowFrame);
    if (result == 0)
        std::printf("story: %s passed in the window: %.2f s of story time, %ld frames\n",
                    options.script.c_str(), app.lastRun().storySeconds, app.lastRun().frames);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = story::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.error) {
        std::cerr << "story: " << *parsed.error << "\n" << story::usage();
        return 2;
    }
    Options options = parsed.options;
    findAssetsBesideProgram(options);
    if (options.help) {
        std::cout << story::usage();
        return 0;
    }
    if (!options.contactSheet.empty()) {
        if (auto error = story::writeContactSheet(options.contactSheet[0], options.contactSheet[1])) {
            std::cerr << "story: " << *error << "\n";
            return 1;
        }
        std::cout << "story: wrote " << options.contactSheet[1] << "\n";
        return 0;
    }
    if (options.check) return check(options);
    if (options.headless) return headless(options);
    return windowed(options);
}
