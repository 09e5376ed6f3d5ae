#include "game/effects/lumora_blur_movie.hpp"

namespace story {

void Lumora_Blur_Movie::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Radius", radi);
    m.setFloat("_Factor", Factor);
    m.setVector("_ScreenResolution", screenResolution());
}

engine::Material* Lumora_Blur_Movie::getMaterial() { return material.getOrMake(); }

void Lumora_Blur_Movie::setRadius(float v) {
    radi = v;
    if (engine::Material* m = getMaterial()) m->setFloat("_Radius", radi);
}

void Lumora_Blur_Movie::onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) {
    EffectMaterial::blit(source, destination, getMaterial());
}

void Lumora_Blur_Movie::onDisable() { material.release(); }

// A material made by a setter while the effect was off has no onDisable to free it.
void Lumora_Blur_Movie::onDestroy() { material.release(); }

}  // namespace story
