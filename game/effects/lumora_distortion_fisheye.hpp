// A fish-eye lens: bends the picture outwards from the centre by "_Distortion"
// (0 flat; the drift-apart panel uses 0.5 to 0.763). setDistort keeps the value,
// so a material made at the next enable starts from it.
#pragma once

#include "game/effects/enabled_material_effect.hpp"

namespace story {

class Lumora_Distortion_FishEye : public EnabledMaterialEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Distortion_FishEye";

    Lumora_Distortion_FishEye() : EnabledMaterialEffect(kShader) {}

    float Distortion = 0.484f;

    void setDistort(float distort);

protected:
    void writeInitial(engine::Material& m) const override;
};

}  // namespace story
