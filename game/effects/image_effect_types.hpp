// Registers the story's UI image effects (rain, video tape, broken screen,
// liquify, heat haze, burning pulse) with the scene-data registry, so scenes
// can put them on image nodes and bind their fields and operations.
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerImageEffectTypes(engine::TypeRegistry& types);

}  // namespace story
