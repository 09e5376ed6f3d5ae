/*
 * Puts a newly made material on the node's image at each enable and fills it from the fields, the
 * crack texture and the screen size. Without an image nothing is made.
 */
#include "game/effects/glintra_broken_screen.hpp"

#include "engine/core/node.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/system_info.hpp"
#include "engine/render/texture.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

void Glintra_BrokenScreen::onEnable() {
    CanvasImage = node()->getComponent<engine::Image>();
    engine::Image* image = CanvasImage.get();
    if (!image) return;
    engine::Material* m = engine::Material::create(kShader);
    // Placed before the device check, so the early return below leaves its removal to onDisable.
    placed.place(*image, m);
    if (!engine::SystemInfo::supportsImageEffects()) {
        setEnabled(false);
        return;
    }
    m->setFloat("_TimeX", 1);
    m->setFloat("_Fade", Fade);
    m->setFloat("_Shadow", Shadow);
    m->setTexture("_MainTex2", engine::resource<engine::Texture>(kCrackTexture));
    m->setVector("_ScreenResolution", screenResolution());
}

void Glintra_BrokenScreen::setFade(float fade) {
    Fade = fade;
    engine::Image* image = CanvasImage.get();
    // Fade is stored even without a material, and the next enable writes it.
    if (engine::Material* m = image ? image->material() : nullptr) m->setFloat("_Fade", Fade);
}

void Glintra_BrokenScreen::onDisable() { placed.remove(CanvasImage.get()); }

}  // namespace story
