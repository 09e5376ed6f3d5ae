#include "game/effects/lumora_blur_steam.hpp"

namespace story {

void Lumora_Blur_Steam::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Radius", 0);
    m.setFloat("_Quality", 0.75f);
    m.setVector("_ScreenResolution", screenResolution());
}

void Lumora_Blur_Steam::setRadius(float rad) {
    if (engine::Material* m = material.get()) m->setFloat("_Radius", rad);
}

}  // namespace story
