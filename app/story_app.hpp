// The program around the story: one world with every engine service, the
// type registry filled by each layer, the scene loader, the preferences and
// the audio device, set up the same way for the window, headless runs and the
// tests that play scripts in-process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/options.hpp"
#include "engine/core/world.hpp"
#include "engine/data/registry.hpp"
#include "engine/prefs/prefs_store.hpp"

namespace story {

/// Fills a registry with every engine and story type.
void registerAllTypes(engine::TypeRegistry& types);

class StoryApp {
public:
    /// `extraTypes` lets a test program add fixture types before any scene loads.
    explicit StoryApp(const Options& options, std::function<void(engine::TypeRegistry&)> extraTypes = {});
    ~StoryApp();

    engine::World& world() { return *world_; }
    engine::TypeRegistry& types() { return types_; }

    /// Loads the start scene (build index 0, or --scene); false when it could not be built.
    bool loadStartScene();
    /// Plays a script headless; returns the exit code (0 passed, 1 an expectation failed, 2 bad script).
    int runScript(const std::string& scriptPath);
    /// Writes a screenshot to the shots folder; an error message or nothing.
    std::optional<std::string> shot(const std::string& name);

    /// Where the assets are read from, as chosen by the options.
    static std::string assetsFolder(const Options& options);

private:
    Options options_;
    engine::TypeRegistry types_;
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace story
