/*
 * Darkens the picture's edges through a material that writeInitial fills from the public fields.
 * setVignetting changes fields and material together, while a field assigned directly stays out of
 * the material until writeInitial runs again.
 */
#include "game/effects/lumora_tv_vignetting.hpp"

#include "engine/data/resources.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture.hpp"

namespace story {
namespace {

// Pass indices of Lumora/TV_Vignetting.
constexpr int kVignetteFromPicture = 0;
constexpr int kVignetteProcedural = 1;

}  // namespace

void Lumora_TV_Vignetting::writeInitial(engine::Material& m) const {
    // The name must match the lookup in onRenderImage, which chooses the pass by it.
    m.setTexture("Vignette", engine::resource<engine::Texture>(kVignetteTexture));
    m.setFloat("_Vignetting", Vignetting);
    m.setFloat("_Vignetting2", VignettingFull);
    m.setColor("_VignettingColor", VignettingColor);
    m.setFloat("_VignettingDirt", VignettingDirt);
}

void Lumora_TV_Vignetting::onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) {
    engine::Material* m = material.get();
    // Without the vignette picture (or a material) the shader makes the shape itself.
    int pass = m && m->getTexture("Vignette") ? kVignetteFromPicture : kVignetteProcedural;
    engine::Graphics::blit(&source, destination, m, m ? pass : -1);
}

void Lumora_TV_Vignetting::setVignetting(float vignette) {
    // Stored even without a material, so that writeInitial can carry the value into the next one.
    // Vignetting keeps its own value.
    VignettingFull = VignettingDirt = vignette;
    if (engine::Material* m = material.get()) {
        m->setFloat("_Vignetting2", vignette);
        m->setFloat("_VignettingDirt", vignette);
    }
}

}  // namespace story
