/*
 * Ties the home screen's components to the names scene data uses for their types, fields and
 * operations, and adds the checks of the home scene and the links file to the same registry.
 */
#include "game/home/home_types.hpp"

#include "game/home/audio_manager.hpp"
#include "game/home/game_controller.hpp"
#include "game/home/links.hpp"
#include "game/home/mixer_asset.hpp"
#include "game/home/scale_canvas.hpp"
#include "game/home/settings.hpp"

namespace story {

void registerHomeTypes(engine::TypeRegistry& types) {
    registerMixerAsset(types);
    types.add<GameController>("GameController")
        .field("movie", &GameController::movie)
        .op("Play", &GameController::Play)
        .op("back", &GameController::back)
        .op("selectChapter", &GameController::selectChapter)
        .op("fadeOutChpTitle", &GameController::fadeOutChpTitle)
        .op("PlayChapter", &GameController::PlayChapter)
        .op("Tumblr", &GameController::Tumblr)
        .op("Facebook", &GameController::Facebook)
        .op("Twitter", &GameController::Twitter)
        .contract(&GameController::checkScene);
    // Its link buttons open the addresses of this file.
    types.checkFile("links.json", checkLinksFile);
    // The toggles in the scene reach music and sfx by these strings, so changing one here breaks
    // the bindings in the data even though the code still compiles.
    types.add<Settings>("Settings")
        .field("mixer", &Settings::mixer)
        .op("SetMixer", &Settings::SetMixer)
        .op("music", &Settings::music)
        .op("sfx", &Settings::sfx)
        .op("deleteData", &Settings::deleteData);
    // Nothing of this type can be set or called from scene data; a scene can only name it.
    types.add<AudioManager>("AudioManager");
    types.add<ScaleCanvas>("ScaleCanvas")
        .field("scaler", &ScaleCanvas::scaler)
        .field("scrollSnaps", &ScaleCanvas::scrollSnaps);
}

}  // namespace story
