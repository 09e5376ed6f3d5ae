#include "game/effects/lumora_tv_vignetting.hpp"

#include "engine/data/resources.hpp"
#include "engine/render/texture.hpp"

namespace story {

void Lumora_TV_Vignetting::writeInitial(engine::Material& m) const {
    m.setTexture("Vignette", engine::resource<engine::Texture>(kVignetteTexture));
    m.setFloat("_Vignetting", Vignetting);
    m.setFloat("_Vignetting2", VignettingFull);
    m.setColor("_VignettingColor", VignettingColor);
    m.setFloat("_VignettingDirt", VignettingDirt);
}

void Lumora_TV_Vignetting::setVignetting(float vignette) {
    VignettingFull = VignettingDirt = vignette;
    if (engine::Material* m = material.get()) {
        m->setFloat("_Vignetting2", vignette);
        m->setFloat("_VignettingDirt", vignette);
    }
}

}  // namespace story
