// A worn video tape on one UI image: every enable puts a fresh
// "Lumora/Real_VHS" material on the image of its node; changeParam drives
// tracking, glitches, noise and contrast. Disabling or removing it leaves its
// material on the image, with its last values, until another effect replaces it.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "game/effects/placed_material.hpp"

namespace story {

class Glintra_realVHS : public engine::Component {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Real_VHS";
    static constexpr const char* kVhsTexture = "Lumora_VHS1";
    static constexpr const char* kVhs2Texture = "Lumora_VHS2";

    float TRACKING = 0.212f;
    float JITTER = 1;
    float GLITCH = 1;
    float NOISE = 1;
    float Constrast = 1;

    /// Stores the four values and writes them (contrast as 1 - contrast); JITTER is kept.
    void changeParam(float tracking, float glitch, float noise, float contrast);

protected:
    void awake() override;
    void onEnable() override;

private:
    engine::Ref<engine::Texture> VHS;
    engine::Ref<engine::Texture> VHS2;
    engine::Ref<engine::Image> CanvasImage;
    PlacedMaterial placed;
};

}  // namespace story
