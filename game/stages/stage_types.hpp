// The chapter stages' part of the scene-data registry: one stage type a chapter.
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerStageTypes(engine::TypeRegistry& types);

}  // namespace story
