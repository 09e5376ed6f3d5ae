// The colour glow: a tinted bloom blurred at half the screen size. Its
// material is made when the component is enabled (and not at all on a device
// without full-screen image effects); setAmountThres drives it.
#pragma once

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class Lumora_Glow_Glow_Color : public engine::CameraEffect {
public:
    float Amount = 0;
    float Threshold = 0.151f;
    engine::Color GlowColor{1, 0.89f, 0.427f, 1};

    /// Stores both values and writes "_Amount" and "_Value1"; callers enable the effect first.
    void setAmountThres(float amount, float threshold);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    /// The material as it is now; null while disabled or on a device without image effects.
    engine::Material* currentMaterial() const { return material.get(); }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    static constexpr int FastFilter = 2;
    void writeInitial(engine::Material& m) const;

    EffectMaterial material{"Lumora/Glow_Glow_Color", [this](engine::Material& m) { writeInitial(m); }};
};

}  // namespace story
