// Rain running down one UI image: puts a fresh "Lumora/Atmosphere_Rain"
// material on the image of its node at every enable and runs the shader's
// clock every frame. setFade drives how much rain shows; disabling clears
// the image's material (only while it is still this effect's own).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "game/effects/placed_material.hpp"

namespace story {

class Glintra_Rain : public engine::Component {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Atmosphere_Rain";
    static constexpr const char* kRainTexture = "Lumora_Atmosphere_Rain_FX";

    float Fade = 1;
    float Intensity = 0.5f;
    float DirectionX = 0.12f;
    float Size = 1.5f;
    float Speed = 0.275f;
    float Distortion = 0.05f;

    void setFade(float fade);

    /// The shader clock as it is now (1 after creation, then advanced by frame time).
    float timeX() const { return TimeX; }

protected:
    void awake() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    float TimeX = 1;
    engine::Ref<engine::Texture> Texture2;
    engine::Ref<engine::Image> CanvasImage;
    PlacedMaterial placed;
};

}  // namespace story
