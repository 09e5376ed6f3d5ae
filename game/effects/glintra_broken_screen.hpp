// A broken screen on one UI image: every enable takes the image of its node
// and puts a fresh "Lumora/Broken_Screen" material with the crack texture on
// it; setFade drives how far the cracks show. Disabling clears the image's
// material (only while it is still this effect's own).
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "game/effects/placed_material.hpp"

namespace story {

class Glintra_BrokenScreen : public engine::Component {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/Broken_Screen";
    static constexpr const char* kCrackTexture = "Lumora_Broken_Screen1";

    float Fade = 1;
    float Shadow = 1;

    void setFade(float fade);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Ref<engine::Image> CanvasImage;
    PlacedMaterial placed;
};

}  // namespace story
