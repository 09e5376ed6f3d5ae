// A TV-style vignette: darkens the edges towards a colour, shaped by a texture
// (procedural when the texture is missing). setVignetting drives it; the
// material is made when enabled and destroyed when disabled.
#pragma once

#include "engine/core/math.hpp"
#include "game/effects/enabled_material_effect.hpp"

namespace story {

class Lumora_TV_Vignetting : public EnabledMaterialEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/TV_Vignetting";
    static constexpr const char* kVignetteTexture = "Lumora_TV_Vignetting1";

    Lumora_TV_Vignetting() : EnabledMaterialEffect(kShader) {}

    float Vignetting = 1;
    float VignettingFull = 0;
    float VignettingDirt = 0;
    engine::Color VignettingColor{0, 0, 0, 1};

    /// Stores the value as both VignettingFull and VignettingDirt and writes both parameters.
    void setVignetting(float vignette);

    /// Draws through the pass for the vignette picture, or the procedural one without it.
    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

protected:
    void writeInitial(engine::Material& m) const override;
};

}  // namespace story
