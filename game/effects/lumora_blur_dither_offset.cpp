#include "game/effects/lumora_blur_dither_offset.hpp"

namespace story {

void Lumora_Blur_DitherOffset::writeInitial(engine::Material& m) {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Level", 3);
    m.setVector("_Distance", {0, 0, 0, 0});
    m.setVector("_ScreenResolution", screenResolution());
}

void Lumora_Blur_DitherOffset::setDistance(engine::Vec2 distance) {
    if (engine::Material* m = getMaterial()) m->setVector("_Distance", {distance.x, distance.y, 0, 0});
}

void Lumora_Blur_DitherOffset::onDisable() { material.release(); }

// A material made by a setter while the effect was off has no onDisable to free it.
void Lumora_Blur_DitherOffset::onDestroy() { material.release(); }

void Lumora_Blur_DitherOffset::onRenderImage(engine::RenderTexture& source,
                                             engine::RenderTexture* destination) {
    EffectMaterial::blit(source, destination, getMaterial());
}

}  // namespace story
