/*
 * Puts a tape shader on a UI image and keeps its settings in fields. awake fetches the image and
 * two textures, onEnable copies the fields into a new material, and changeParam rewrites four of
 * the values later.
 */
#include "game/effects/glintra_real_vhs.hpp"

#include "engine/core/node.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/system_info.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

void Glintra_realVHS::awake() {
    CanvasImage = node()->getComponent<engine::Image>();
    VHS = engine::resource<engine::Texture>(kVhsTexture);
    VHS2 = engine::resource<engine::Texture>(kVhs2Texture);
}

void Glintra_realVHS::onEnable() {
    engine::Image* image = CanvasImage.get();
    if (!image) return;
    engine::Material* m = engine::Material::create(kShader);
    placed.place(*image, m);
    if (!engine::SystemInfo::supportsImageEffects()) {
        setEnabled(false);
        return;
    }
    m->setTexture("VHS", VHS.get());
    m->setTexture("VHS2", VHS2.get());
    m->setFloat("TRACKING", TRACKING);
    // JITTER reaches the material only here, so a new value shows from the next enable.
    m->setFloat("JITTER", JITTER);
    m->setFloat("GLITCH", GLITCH);
    m->setFloat("NOISE", NOISE);
    m->setFloat("Brightness", -0.1f);
    // Inverted: the default of 1 writes 0, and 0.25 writes 0.75.
    m->setFloat("CONTRAST", 1 - Constrast);
    m->setVector("_ScreenResolution", screenResolution(2));
}

void Glintra_realVHS::changeParam(float tracking, float glitch, float noise, float contrast) {
    TRACKING = tracking;
    GLITCH = glitch;
    NOISE = noise;
    Constrast = contrast;
    // The fields are already stored, so a call that finds no material still counts at the next
    // enable.
    engine::Image* image = CanvasImage.get();
    engine::Material* m = image ? image->material() : nullptr;
    if (!m) return;
    m->setFloat("TRACKING", TRACKING);
    m->setFloat("GLITCH", GLITCH);
    m->setFloat("NOISE", NOISE);
    m->setFloat("CONTRAST", 1 - Constrast);
}

}  // namespace story
