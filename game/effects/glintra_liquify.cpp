/*
 * Puts a liquid material on the node's image at enable and lets two setters change it while it
 * runs. awake() must come first, since the image is looked up there only; start() adds the water
 * texture to the material then in place.
 */
#include "game/effects/glintra_liquify.hpp"

#include "engine/core/node.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/system_info.hpp"
#include "engine/render/texture.hpp"

namespace story {
namespace {

// Asks the image afresh on each call, so no stale material pointer is kept; null means no image or
// no material on it.
engine::Material* materialOf(const engine::Ref<engine::Image>& image) {
    engine::Image* i = image.get();
    return i ? i->material() : nullptr;
}

}  // namespace

void Glintra_Liquify::awake() { CanvasImage = node()->getComponent<engine::Image>(); }

void Glintra_Liquify::onEnable() {
    engine::Image* image = CanvasImage.get();
    if (!image) return;
    engine::Material* m = engine::Material::create(kShader);
    placed.place(*image, m);
    if (!engine::SystemInfo::supportsImageEffects()) {
        // This path returns with the material placed but none of the values below written.
        setEnabled(false);
        return;
    }
    m->setFloat("_Alpha", 1 - Alpha);
    m->setFloat("_Distortion", 4);
    m->setFloat("_Speed", 1);
    m->setFloat("EValue", 1);
    m->setFloat("Light", 3);
    m->setFloat("TurnToLiquid", TurnToLiquid);
}

void Glintra_Liquify::start() {
    if (engine::Material* m = materialOf(CanvasImage))
        m->setTexture("_MainTex2", engine::resource<engine::Texture>(kWaterTexture));
}

// The field keeps a for the next enable, while the shader gets the inverse: 0.25 writes 0.75.
void Glintra_Liquify::setAlpha(float a) {
    Alpha = a;
    if (engine::Material* m = materialOf(CanvasImage)) m->setFloat("_Alpha", 1 - a);
}

void Glintra_Liquify::setTurnToLiquid(float liq) {
    TurnToLiquid = liq;
    if (engine::Material* m = materialOf(CanvasImage)) m->setFloat("TurnToLiquid", liq);
}

void Glintra_Liquify::onDisable() { placed.remove(CanvasImage.get()); }

}  // namespace story
