// The colour glow: a tinted bloom, blurred at a quarter of the screen size or
// smaller as it widens. Its material is made when the component is enabled (and
// not at all on a device without full-screen image effects); setAmountThres
// drives it.
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "game/effects/enabled_material_effect.hpp"

namespace story {

class Lumora_Glow_Glow_Color : public EnabledMaterialEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Glow_Glow_Color";

    Lumora_Glow_Glow_Color() : EnabledMaterialEffect(kShader) {}

    float Amount = 0;
    float Threshold = 0.151f;
    engine::Color GlowColor{1, 0.89f, 0.427f, 1};

    /// Stores both values and writes "_Amount" and "_Value1"; callers enable the effect first.
    void setAmountThres(float amount, float threshold);

    /// A bright pass at a quarter of the size (halved again while the glow is wide), a Gaussian
    /// as wide as two pairs of blurs, the first at "_Amount" and the second at twice the field,
    /// then the glow over the frame.
    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;
    /// Leaves "_Amount" doubled, as a drawn frame does.
    void onFrameNotDrawn() override;

protected:
    void writeInitial(engine::Material& m) const override;

private:
    /// The second, wider pair of blurs: "_Amount" doubled, and it stays so for later frames.
    void leaveWideBlur(engine::Material& m) const;
};

}  // namespace story
