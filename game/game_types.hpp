// Registers every component of the story with the scene-data registry, so
// the scenes can name them. Each subsystem keeps its own registration beside
// its code; this is the one call the program makes.
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerGameTypes(engine::TypeRegistry& types);

}  // namespace story
