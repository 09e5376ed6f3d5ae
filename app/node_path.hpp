// Node paths as scripts write them: "Canvas/home/title" from the scene root,
// "//title/play" from the first node named "title" anywhere in the scene (in
// hierarchy order), and "#N" for child N at any step ("Canvas/#0/#2").
#pragma once

#include <string_view>

#include "engine/core/world.hpp"

namespace story {

engine::Node* resolveNodePath(const engine::World& world, std::string_view path);

}  // namespace story
