// The program around the story: one world with every engine service, the
// type registry filled by each layer, the scene loader, the preferences and
// the audio device, set up the same way for the window, headless runs and the
// tests that play scripts in-process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/monkey.hpp"
#include "app/options.hpp"
#include "app/script.hpp"
#include "app/shot_writer.hpp"
#include "app/timings.hpp"
#include "engine/core/world.hpp"
#include "engine/data/registry.hpp"
#include "engine/prefs/prefs_store.hpp"

namespace story {

/// Fills a registry with every engine and story type.
void registerAllTypes(engine::TypeRegistry& types);

/// Reads and parses a script; nothing (with the reason on stderr) when it cannot be played.
std::optional<std::vector<Step>> loadScript(const std::string& scriptPath);

class StoryApp {
public:
    /// `extraTypes` lets a test program add fixture types before any scene loads. `prefsStorage`
    /// keeps the preferences somewhere other than the data folder's file (the browser's storage).
    explicit StoryApp(const Options& options, std::function<void(engine::TypeRegistry&)> extraTypes = {},
                      std::unique_ptr<engine::PrefsStorage> prefsStorage = nullptr);
    ~StoryApp();

    engine::World& world() { return *world_; }
    engine::TypeRegistry& types() { return types_; }

    /// Loads the start scene (build index 0, or --scene); false when it could not be built.
    bool loadStartScene();
    /// Plays a script headless; returns the exit code (0 passed, 1 an expectation failed, 2 bad
    /// script, 128 + the signal when a signal stopped it).
    int runScript(const std::string& scriptPath);
    /// Plays steps already read from `scriptPath` (named in messages); exit codes as runScript.
    /// `frame` runs each frame instead of frame() alone (a window's: pace, events, frame, show);
    /// its false ends the run as a stop does.
    int runSteps(const std::vector<Step>& steps, const std::string& scriptPath,
                 const std::function<bool()>& frame = {});
    /// One frame of the world (`seconds` of real time; the virtual clock ignores it), shown by
    /// `present` where there is a screen to show it on, and timed for --timings.
    void frame(double seconds = 0, const std::function<void()>& present = {});
    /// Says the timings that wait for the end (--timings); also done when the app goes.
    void finishTimings();
    /// What the last runScript() played: story seconds, frames, and frames drawn among them.
    struct RunFigures {
        double storySeconds = 0;
        long frames = 0;
        long framesDrawn = 0;
    };
    const RunFigures& lastRun() const { return lastRun_; }
    /// The monkey that plays the scripts' monkey steps (--monkey), or null.
    Monkey* monkey() { return monkey_.get(); }
    /// Writes a screenshot to the shots folder; an error message or nothing.
    std::optional<std::string> shot(const std::string& name);

    /// Where the assets are read from, as chosen by the options.
    static std::string assetsFolder(const Options& options);

private:
    Options options_;
    engine::TypeRegistry types_;
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::unique_ptr<engine::World> world_;
    ShotWriter shots_;
    RunFigures lastRun_;
    std::unique_ptr<Monkey> monkey_;
    std::unique_ptr<FrameTimings> timings_;
};

}  // namespace story
