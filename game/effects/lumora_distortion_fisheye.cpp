#include "game/effects/lumora_distortion_fisheye.hpp"

#include "engine/core/screen.hpp"

namespace story {

void Lumora_Distortion_FishEye::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Distortion", Distortion);
    m.setVector("_ScreenResolution", {static_cast<float>(engine::Screen::width()),
                                      static_cast<float>(engine::Screen::height()), 0, 0});
}

void Lumora_Distortion_FishEye::setDistort(float distort) {
    Distortion = distort;
    if (engine::Material* m = material.get()) m->setFloat("_Distortion", distort);
}

void Lumora_Distortion_FishEye::onEnable() { material.makeOnEnable(*this); }
void Lumora_Distortion_FishEye::onDisable() { material.release(); }
void Lumora_Distortion_FishEye::onDestroy() { material.release(); }

void Lumora_Distortion_FishEye::onRenderImage(engine::RenderTexture& source,
                                              engine::RenderTexture* destination) {
    material.blit(source, destination);
}

}  // namespace story
