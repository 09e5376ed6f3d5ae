// Rain running down the camera's picture and bending it. Invisible until
// setFade raises its visibility above 0; its own clock (TimeX, seconds) runs
// with the frames and wraps to 0 past 100, and survives disable and enable.
#pragma once

#include "game/effects/enabled_material_effect.hpp"

namespace story {

class Lumora_Atmosphere_Rain : public EnabledMaterialEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Atmosphere_Rain";
    static constexpr const char* kRainTexture = "Lumora_Atmosphere_Rain_FX";

    Lumora_Atmosphere_Rain() : EnabledMaterialEffect(kShader) {}

    float Intensity = 0.5f;
    float DirectionX = 0.12f;
    float Size = 1.5f;
    float Speed = 0.275f;
    float Distortion = 0.05f;

    /// Writes the visibility ("_Value"); it is not stored, so a new material starts at 0.
    void setFade(float fade);

    /// Advances the clock by the frame time, then draws through the material.
    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;
    /// Advances the clock as a drawn frame would.
    void onFrameNotDrawn() override { advanceClock(); }

    float timeX() const { return TimeX; }
    /// Sets the clock (where a scene wants the rain to start mid-fall).
    void setTimeX(float t) { TimeX = t; }

protected:
    void writeInitial(engine::Material& m) const override;

private:
    void advanceClock();

    float TimeX = 1;
};

}  // namespace story
