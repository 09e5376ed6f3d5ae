// A fish-eye lens: bends the picture outwards from the centre by "_Distortion"
// (0 flat; the drift-apart panel uses 0.5 to 0.763). setDistort keeps the value,
// so a material made at the next enable starts from it.
#pragma once

#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class Lumora_Distortion_FishEye : public engine::CameraEffect {
public:
    float Distortion = 0.484f;

    void setDistort(float distort);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    engine::Material* currentMaterial() const { return material.get(); }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void writeInitial(engine::Material& m) const;

    EffectMaterial material{"Lumora/Distortion_FishEye", [this](engine::Material& m) { writeInitial(m); }};
};

}  // namespace story
