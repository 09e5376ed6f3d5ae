#include "game/effects/lumora_blur_steam.hpp"

#include "engine/core/screen.hpp"

namespace story {

void Lumora_Blur_Steam::writeInitial(engine::Material& m) {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Radius", 0);
    m.setFloat("_Quality", 0.75f);
    m.setVector("_ScreenResolution", {static_cast<float>(engine::Screen::width()),
                                      static_cast<float>(engine::Screen::height()), 0, 0});
}

void Lumora_Blur_Steam::setRadius(float rad) {
    if (engine::Material* m = material.get()) m->setFloat("_Radius", rad);
}

void Lumora_Blur_Steam::onEnable() { material.makeOnEnable(*this); }
void Lumora_Blur_Steam::onDisable() { material.release(); }
void Lumora_Blur_Steam::onDestroy() { material.release(); }

void Lumora_Blur_Steam::onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) {
    material.blit(source, destination);
}

}  // namespace story
