/*
 * Creates, fills, hands out and destroys a single material for its owner. Both ways of making one
 * return an existing material untouched and otherwise end in make(), so the writer runs once per
 * material; later changes to the effect's fields must be written to the material by the effect.
 */
#include "game/effects/effect_material.hpp"

#include <utility>

#include "engine/core/screen.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/system_info.hpp"

namespace story {

engine::Vec4 screenResolution(int widthDivisor, int heightDivisor) {
    // Integer division drops the remainder before the cast: 1081 / 2 gives 540.
    return {static_cast<float>(engine::Screen::width() / widthDivisor),
            static_cast<float>(engine::Screen::height() / heightDivisor), 0, 0};
}

EffectMaterial::EffectMaterial(std::string shaderName, Writer writeInitial)
    : shaderName_(std::move(shaderName)), writeInitial_(std::move(writeInitial)) {}

engine::Material* EffectMaterial::make(engine::Shader* shader) {
    engine::Material* m = engine::Material::create(shader);
    // Stored before the writer runs, so get() already returns the new material inside it.
    material_ = m;
    if (writeInitial_) writeInitial_(*m);
    return m;
}

engine::Material* EffectMaterial::getOrMake() {
    if (engine::Material* m = get()) return m;
    return make(engine::Shader::find(shaderName_));
}

engine::Material* EffectMaterial::makeOnEnable(engine::CameraEffect& owner) {
    if (engine::Material* m = get()) return m;
    engine::Shader* shader = engine::Shader::find(shaderName_);
    if (!engine::SystemInfo::supportsImageEffects()) {
        owner.setEnabled(false);
        return nullptr;
    }
    return make(shader);
}

void EffectMaterial::release() {
    // get() gives null for a material destroyed elsewhere, so it is not destroyed a second time.
    if (engine::Material* m = get()) engine::destroyNow(m);
    material_.reset();
}

void EffectMaterial::blit(engine::RenderTexture& source, engine::RenderTexture* destination,
                          engine::Material* material) {
    engine::Graphics::blit(&source, destination, material);
}

}  // namespace story
