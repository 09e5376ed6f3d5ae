// A TV-style vignette: darkens the edges towards a colour, shaped by a texture
// (procedural when the texture is missing). setVignetting drives it; the
// material is made when enabled and destroyed when disabled.
#pragma once

#include "engine/core/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class Lumora_TV_Vignetting : public engine::CameraEffect {
public:
    float Vignetting = 1;
    float VignettingFull = 0;
    float VignettingDirt = 0;
    engine::Color VignettingColor{0, 0, 0, 1};

    /// Stores the value as both VignettingFull and VignettingDirt and writes both parameters.
    void setVignetting(float vignette);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    engine::Material* currentMaterial() const { return material.get(); }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void writeInitial(engine::Material& m) const;

    EffectMaterial material{"Lumora/TV_Vignetting", [this](engine::Material& m) { writeInitial(m); }};
};

}  // namespace story
