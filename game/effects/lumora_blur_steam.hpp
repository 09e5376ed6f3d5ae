// Steam on the lens: a soft blur that fogs the picture, strongest at the
// edges. setRadius drives it (0 clear, about 0.2 thick); the material is
// made when enabled, starts at radius 0, and is destroyed when disabled.
#pragma once

#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class Lumora_Blur_Steam : public engine::CameraEffect {
public:
    /// Writes "_Radius"; nothing is stored, so a new material starts clear.
    void setRadius(float rad);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    engine::Material* currentMaterial() const { return material.get(); }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    static void writeInitial(engine::Material& m);

    EffectMaterial material{"Lumora/Blur_Steam", [](engine::Material& m) { writeInitial(m); }};
};

}  // namespace story
