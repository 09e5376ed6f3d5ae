/*
 * Gathers the subsystems' registrations into one call by passing the same registry through eight
 * functions in turn.
 */
#include "game/game_types.hpp"

#include "game/chapter/chapter_gate_types.hpp"
#include "game/chapter/chapter_types.hpp"
#include "game/effects/effect_types.hpp"
#include "game/effects/image_effect_types.hpp"
#include "game/effects/mood_effect_types.hpp"
#include "game/home/home_types.hpp"
#include "game/panels/panel_types.hpp"
#include "game/stages/stage_types.hpp"

namespace story {

// A new subsystem's types become known through this call once its own function is added here.
void registerGameTypes(engine::TypeRegistry& types) {
    registerEffectTypes(types);
    registerMoodEffectTypes(types);
    registerImageEffectTypes(types);
    registerHomeTypes(types);
    registerPageTypes(types);
    registerChapterTypes(types);
    registerPanelTypes(types);
    registerStageTypes(types);
}

}  // namespace story
