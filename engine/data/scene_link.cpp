/*
 * An empty scene name selects loading by build index; registration exposes both fields and the
 * load operation to scene data under their names.
 */
#include "engine/data/scene_link.hpp"

#include "engine/core/world.hpp"
#include "engine/data/registry.hpp"

namespace engine {

void SceneLink::load() {
    if (scene.empty())
        world().loadScene(buildIndex);
    else
        world().loadScene(scene);
}

void registerSceneLink(TypeRegistry& types) {
    types.add<SceneLink>("SceneLink")
        .field("scene", &SceneLink::scene)
        .field("buildIndex", &SceneLink::buildIndex)
        .op("load", &SceneLink::load);
}

}  // namespace engine
