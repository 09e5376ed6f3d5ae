// A dithered blur: each pixel mixes a few copies of the picture offset by
// "_Distance" (in shares of the screen), picked by an ordered dither. Its
// material is made on demand, so a distance set while off shows once on.
#pragma once

#include "engine/core/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class Lumora_Blur_DitherOffset : public engine::CameraEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Blur_DitherOffset";

    /// Writes "_Distance" = (x, y, 0, 0), making the material first if there is none.
    void setDistance(engine::Vec2 distance);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;
    /// Makes the material as a drawn frame does, so it exists on the same frames either way.
    void onFrameNotDrawn() override { getMaterial(); }

    /// The material as it is now (nothing is made here).
    engine::Material* currentMaterial() const { return material.get(); }

protected:
    void onDisable() override;
    void onDestroy() override;

private:
    engine::Material* getMaterial() { return material.getOrMake(); }
    static void writeInitial(engine::Material& m);

    EffectMaterial material{kShader, [](engine::Material& m) { writeInitial(m); }};
};

}  // namespace story
