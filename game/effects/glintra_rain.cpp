/*
 * Feeds a rain shader on a UI image: awake looks up the image and the drop texture, onEnable
 * builds and fills a material, and update moves its clock. Intensity, direction, speed, size and
 * distortion are read only in onEnable, so a change to one waits for the next enable, while
 * setFade writes at once. TimeX is not reset by enabling, so the rain resumes where it stopped.
 */
#include "game/effects/glintra_rain.hpp"

#include "engine/core/node.hpp"
#include "engine/core/world.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/system_info.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

void Glintra_Rain::awake() {
    CanvasImage = node()->getComponent<engine::Image>();
    Texture2 = engine::resource<engine::Texture>(kRainTexture);
}

void Glintra_Rain::onEnable() {
    engine::Image* image = CanvasImage.get();
    if (!image) return;
    engine::Material* m = engine::Material::create(kShader);
    placed.place(*image, m);
    if (!engine::SystemInfo::supportsImageEffects()) {
        setEnabled(false);
        return;
    }
    m->setTexture("Texture2", Texture2.get());
    // A flag beside the texture: 0 tells the shader that none was found.
    m->setFloat("_DropTexture", Texture2 ? 1 : 0);
    m->setFloat("_Value", Fade);
    m->setFloat("_Value2", Intensity);
    m->setFloat("_Value3", DirectionX);
    // Speed goes before Size here, the reverse of the fields' order in the class.
    m->setFloat("_Value4", Speed);
    m->setFloat("_Value5", Size);
    m->setFloat("_Value6", Distortion);
    m->setVector("_ScreenResolution", screenResolution(2));
}

void Glintra_Rain::update() {
    TimeX += world().clock().deltaTime();
    if (TimeX > 100) TimeX = 0;  // keeps the shader's clock in a range floats hold finely
    engine::Image* image = CanvasImage.get();
    if (engine::Material* m = image ? image->material() : nullptr) m->setFloat("_TimeX", TimeX);
}

void Glintra_Rain::setFade(float fade) {
    Fade = fade;
    engine::Image* image = CanvasImage.get();
    if (engine::Material* m = image ? image->material() : nullptr) m->setFloat("_Value", Fade);
}

void Glintra_Rain::onDisable() { placed.remove(CanvasImage.get()); }

}  // namespace story
