// Registers the camera mood effects (steam, rain, broken glass, vignettes, the
// dithered blur and the fish-eye) with the scene-data registry, so scenes can
// place them on camera nodes and bind their fields and setters.
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerMoodEffectTypes(engine::TypeRegistry& types);

}  // namespace story
