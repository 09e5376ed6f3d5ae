// Steam on the lens: a soft blur that fogs the picture, strongest at the
// edges. setRadius drives it (0 clear, about 0.2 thick); the material is
// made when enabled, starts at radius 0, and is destroyed when disabled.
// The blur is taken at a half, a quarter or an eighth of the screen's size and laid
// over the sharp picture with the haze (the shader's header says how the
// look is kept); clear steam is a plain copy.
#pragma once

#include "game/effects/enabled_material_effect.hpp"

namespace story {

class Lumora_Blur_Steam : public EnabledMaterialEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Blur_Steam";

    Lumora_Blur_Steam() : EnabledMaterialEffect(kShader) {}

    /// Writes "_Radius"; nothing is stored, so a new material starts clear.
    void setRadius(float rad);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

protected:
    void writeInitial(engine::Material& m) const override;
};

}  // namespace story
