/*
 * Swings one shader value between two limits, frame by frame, on a material that awake() creates
 * and update() looks up again through the image.
 */
#include "game/effects/glintra_burning_fx.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/render/material.hpp"

namespace story {

void Glintra_BurningFX::awake() {
    CanvasImage = node()->getComponent<engine::Image>();
    engine::Image* image = CanvasImage.get();
    if (!image) return;
    image->setMaterial(engine::Material::create(kShader));
    image->material()->setFloat("_Alpha", 0);
}

void Glintra_BurningFX::update() {
    float t = currTime / maxTime;
    // Each ramp starts at the limit where the last one was heading, so turning round causes no
    // jump. Halfway up, t = 0.5 gives 0.185.
    if (t >= 1) {
        goUp = !goUp;
        currTime = 0;
        t = 0;
    }
    float from = goUp ? minColor : maxColor;
    float to = goUp ? maxColor : minColor;
    engine::Image* image = CanvasImage.get();
    if (engine::Material* m = image ? image->material() : nullptr)
        m->setFloat("_Distortion", from + (to - from) * t);
    currTime += world().clock().deltaTime();
}

}  // namespace story
