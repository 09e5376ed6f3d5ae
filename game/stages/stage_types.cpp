#include "game/stages/stage_types.hpp"

#include "game/stages/chapter1.hpp"
#include "game/stages/chapter2.hpp"

namespace story {

void registerStageTypes(engine::TypeRegistry& types) {
    types.add<chapter1>("chapter1")
        .base<Chapter>()
        .field("canvasGroup", &chapter1::canvasGroup)
        .field("shake", &chapter1::shake)
        .contract(&chapter1::checkScene);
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
}

}  // namespace story
