// A scene link: loads a scene when told to, so scene data can move between
// scenes without code (a "home" button on a page, say). Bind `load` to a
// button's click; the load happens at the end of the frame, as every load does.
#pragma once

#include <string>

#include "engine/core/component.hpp"

namespace engine {

class TypeRegistry;

class SceneLink : public Component {
public:
    /// A scene name; empty means build index `buildIndex`.
    std::string scene;
    int buildIndex = 0;

    void load();
};

void registerSceneLink(TypeRegistry& types);

}  // namespace engine
