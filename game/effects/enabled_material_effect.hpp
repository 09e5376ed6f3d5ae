// A camera effect whose material is made when it is enabled and destroyed when it is disabled or
// removed, and which draws the frame through every pass of it. Derive from it, name the shader and
// write the initial parameters:
//   class Lumora_Blur_Steam : public EnabledMaterialEffect {
//       Lumora_Blur_Steam() : EnabledMaterialEffect("Lumora/Blur_Steam") {}
//       void writeInitial(engine::Material& m) const override { m.setFloat("_Radius", 0); }
//   };
// Effects that keep their material while off override onDisable; effects that draw in several
// steps override onRenderImage. Effects made on demand use EffectMaterial directly.
#pragma once

#include <string>
#include <utility>

#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class EnabledMaterialEffect : public engine::CameraEffect {
public:
    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override {
        material.blit(source, destination);
    }

    /// The material as it is now; null while disabled or on a device without image effects.
    engine::Material* currentMaterial() const { return material.get(); }

protected:
    explicit EnabledMaterialEffect(std::string shaderName)
        : material{std::move(shaderName), [this](engine::Material& m) { writeInitial(m); }} {}

    /// Fills a material just made from the effect's fields.
    virtual void writeInitial(engine::Material& m) const = 0;

    void onEnable() override { material.makeOnEnable(*this); }
    void onDisable() override { material.release(); }
    void onDestroy() override { material.release(); }

    EffectMaterial material;
};

}  // namespace story
