/*
 * Registers the five chapter stages, so that scene data can name them and set their fields. Each
 * entry gives the type's name, its base Chapter, its own fields and its checkScene as the
 * contract; chapters 2 and 3 also offer methods as ops. The strings are separate from the C++
 * names, so a renamed member keeps its place in the data as long as its string stays.
 */
#include "game/stages/stage_types.hpp"

#include "game/stages/chapter1.hpp"
#include "game/stages/chapter2.hpp"
#include "game/stages/chapter3.hpp"
#include "game/stages/chapter4.hpp"
#include "game/stages/chapter5.hpp"

namespace story {

void registerStageTypes(engine::TypeRegistry& types) {
    types.add<chapter1>("chapter1")
        .base<Chapter>()
        .field("canvasGroup", &chapter1::canvasGroup)
        .field("shake", &chapter1::shake)
        .contract(&chapter1::checkScene);
    // The two ops are wrapped in lambdas that pass an empty argument, so the caller of the op
    // supplies none.
    types.add<chapter2>("chapter2")
        .base<Chapter>()
        .field("darkLibrary", &chapter2::darkLibrary)
        .field("stuffedBg", &chapter2::stuffedBg)
        .field("stars", &chapter2::stars)
        .field("darkLibPpl", &chapter2::darkLibPpl)
        .field("exclamation", &chapter2::exclamation)
        .field("zz", &chapter2::zz)
        .field("movie", &chapter2::movie)
        .field("bloomFx", &chapter2::bloomFx)
        .op("FadeInScene", [](chapter2& c) { c.FadeInScene({}); })
        .op("bloomandMovie", [](chapter2& c) { c.bloomandMovie({}); })
        .contract(&chapter2::checkScene);
    // These ops point straight at methods that take an int, the page index.
    types.add<chapter3>("chapter3")
        .base<Chapter>()
        .field("firstSnap", &chapter3::firstSnap)
        .field("exclamation", &chapter3::exclamation)
        .field("libraryBg", &chapter3::libraryBg)
        .field("darkLibrary", &chapter3::darkLibrary)
        .field("darkLibrarySprites", &chapter3::darkLibrarySprites)
        .field("vignetting", &chapter3::vignetting)
        .field("rain", &chapter3::rain)
        .field("broken", &chapter3::broken)
        .op("setExActive", &chapter3::setExActive)
        .op("targetItemHorz", &chapter3::targetItemHorz)
        .op("lastRain", &chapter3::lastRain)
        .op("FX", &chapter3::FX)
        .op("vignetteFX", &chapter3::vignetteFX)
        .contract(&chapter3::checkScene);
    types.add<chapter4>("chapter4")
        .base<Chapter>()
        .field("left", &chapter4::left)
        .field("right", &chapter4::right)
        .field("glow_Color", &chapter4::glow_Color)
        .field("c", &chapter4::c)
        .field("group", &chapter4::group)
        .contract(&chapter4::checkScene);
    // `fading` is state of the running stage but also a field: data that set it to true would keep
    // the ending from starting.
    types.add<chapter5>("chapter5")
        .base<Chapter>()
        .field("glow_Color", &chapter5::glow_Color)
        .field("fading", &chapter5::fading)
        .contract(&chapter5::checkScene);
}

}  // namespace story
