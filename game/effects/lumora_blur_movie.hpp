// The movie blur: a full-screen blur whose strength is its radius (0 sharp, up
// to 500 as the home screen uses it). Its material is made on demand, so a
// radius written while the effect is off is what it shows once switched on.
// A wide blur is drawn at a half, a quarter or an eighth of the screen's size
// and stretched back (the shader's header says how the look is kept); no blur at
// all is a plain copy.
#pragma once

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class Lumora_Blur_Movie : public engine::CameraEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Blur_Movie";

    /// Written to "_Factor" when the material is made.
    float Factor = 200;

    /// The property `Radius`: reading gives the stored radius; writing stores it and puts it
    /// into the material, making the material first if there is none (also while disabled).
    float Radius() const { return radi; }
    void setRadius(float v);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;
    /// Makes the material as a drawn frame does, so it exists on the same frames either way.
    void onFrameNotDrawn() override { getMaterial(); }

    /// The material as it is now (nothing is made here); null when there is none.
    engine::Material* currentMaterial() const { return material.get(); }

protected:
    void onDisable() override;
    void onDestroy() override;

private:
    engine::Material* getMaterial();
    void writeInitial(engine::Material& m) const;

    EffectMaterial material{kShader, [this](engine::Material& m) { writeInitial(m); }};
    float radi = 150;
};

}  // namespace story
