// Registers the story's camera effects with the scene-data registry, so
// scenes can put them on camera nodes and bind their fields and operations.
// The effects themselves live beside this file, one header each.
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerEffectTypes(engine::TypeRegistry& types);

}  // namespace story
