// Registers the chapter lifecycle with the scene-data registry: "Chapter" (creatable, for a
// chapter that needs only the shared behaviour; stages name it with .base<Chapter>()) with its
// fields and the op onLastItem(int), bound to the page-settled event with "$0"; and "Quote".
#pragma once

#include "engine/data/registry.hpp"

namespace story {

void registerChapterTypes(engine::TypeRegistry& types);

}  // namespace story
