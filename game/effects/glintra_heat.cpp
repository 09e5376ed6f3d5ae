#include "game/effects/glintra_heat.hpp"

#include "engine/core/node.hpp"

namespace story {

void _Glintra_Heat::awake() {
    if (auto* image = node()->getComponent<engine::Image>()) CanvasImage = image;
}

void _Glintra_Heat::onEnable() {
    engine::Image* image = CanvasImage.get();
    if (!image) return;
    engine::Material* m = engine::Material::create(shader);
    if (engine::Material* old = placed.get()) engine::destroy(old);
    image->setMaterial(m);
    placed = m;
    m->setFloat("_Alpha", 1 - _Alpha);
    m->setFloat("_Distortion", Heat);
    m->setFloat("_Speed", Speed);
}

void _Glintra_Heat::onDisable() {
    engine::Image* image = CanvasImage.get();
    engine::Material* own = placed.get();
    if (image && own && image->material() == own) image->setMaterial(nullptr);
    if (own) engine::destroy(own);
    placed.reset();
}

}  // namespace story
