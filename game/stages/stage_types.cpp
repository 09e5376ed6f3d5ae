#include "game/stages/stage_types.hpp"

#include "game/stages/chapter1.hpp"

namespace story {

void registerStageTypes(engine::TypeRegistry& types) {
    types.add<chapter1>("chapter1")
        .base<Chapter>()
        .field("canvasGroup", &chapter1::canvasGroup)
        .field("shake", &chapter1::shake)
        .contract(&chapter1::checkScene);
}

}  // namespace story
