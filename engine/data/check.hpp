// The validator behind `story --check`: loads every scene and template below an
// assets folder in a scratch world and lists every mistake with file and JSON
// path, every broken contract of a component (contract.hpp), and every template
// the code copies by name that is missing or lacks its root component
// (TypeRegistry::requireTemplate). Nothing runs (no awake, no device): resources
// whose type registered an existence check are only looked for, the others are
// loaded; values set through setters are not applied.
#pragma once

#include <string>
#include <vector>

#include "engine/data/decode_context.hpp"

namespace engine {

class TypeRegistry;

/// Every problem under `root` (scenes/build.json, scenes/**/*.json, templates/**/*.json); empty when all is
/// well.
std::vector<LoadError> checkAssets(const std::string& root, TypeRegistry& types);
std::vector<LoadError> checkAssets(const std::string& root);

}  // namespace engine
