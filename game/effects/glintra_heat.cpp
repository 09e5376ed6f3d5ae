/*
 * Finds the node's image once in awake(), then gives it a newly filled material at each enable and
 * removes that on disable.
 */
#include "game/effects/glintra_heat.hpp"

#include "engine/core/node.hpp"

namespace story {

void Glintra_Heat::awake() {
    if (auto* image = node()->getComponent<engine::Image>()) CanvasImage = image;
}

void Glintra_Heat::onEnable() {
    engine::Image* image = CanvasImage.get();
    if (!image) return;
    engine::Material* m = engine::Material::create(kShader);
    placed.place(*image, m);
    // Inverted: an Alpha of 1 writes 0.
    m->setFloat("_Alpha", 1 - Alpha);
    m->setFloat("_Distortion", Heat);
    m->setFloat("_Speed", Speed);
}

void Glintra_Heat::onDisable() { placed.remove(CanvasImage.get()); }

}  // namespace story
