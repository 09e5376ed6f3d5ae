// A heat shimmer on one UI image: every enable puts a fresh material of the
// shader named in `kShader` on the image of its node (no device check). It has
// no setters; its users remove it, which clears the image's material (only
// while it is still this effect's own).
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "game/effects/placed_material.hpp"

namespace story {

class Glintra_Heat : public engine::Component {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Glintra/Standard/Heat";

    float Alpha = 1;
    float Heat = 1;
    float Speed = 1;

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Ref<engine::Image> CanvasImage;
    PlacedMaterial placed;
};

}  // namespace story
