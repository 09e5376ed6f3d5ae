// A UI image melting into liquid: every enable puts a fresh material of the
// shader named in `kShader` on the image of its node; setTurnToLiquid drives
// the melt and setAlpha the opacity (the shader takes 1 - alpha). The water
// texture goes in once, on the component's first frame. Disabling clears the
// image's material (only while it is still this effect's own).
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "game/effects/placed_material.hpp"

namespace story {

class Glintra_Liquify : public engine::Component {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Glintra/Standard/Liquify";
    static constexpr const char* kWaterTexture = "_Glintra_WaterTXT";

    float Alpha = 1;
    float TurnToLiquid = 0.052f;

    void setAlpha(float a);
    void setTurnToLiquid(float liq);

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

private:
    engine::Ref<engine::Image> CanvasImage;
    PlacedMaterial placed;
};

}  // namespace story
