// The validator behind `story --check`: loads every scene and template below an
// assets folder in a scratch world and lists every mistake with file and JSON
// path, every broken contract of a component (contract.hpp), every template
// the code copies by name that is missing or lacks its root component
// (TypeRegistry::requireTemplate), every resource the code loads by name that
// is missing or broken (TypeRegistry::requireResource), and what the checks of
// files that code reads itself find (TypeRegistry::checkFile). Nothing runs (no
// awake): resources whose type registered an existence check are only looked
// for, the others are loaded, and every file named is then given its type's own
// check once (ResourceType::checkFile: pictures decode; shaders compile when a
// GL context is current, else they are only parsed); values set through
// setters are not applied.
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
