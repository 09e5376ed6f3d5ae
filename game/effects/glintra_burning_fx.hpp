// A burning pulse on one UI image, placed by scene data: when created it puts
// a "Glintra/Standard/BurningFX" material on the image of its node, then every
// frame moves "_Distortion" from 0.02 up to 0.35 over 2 s and back, and so on.
// It has no enable or disable step and no setters.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/image.hpp"

namespace story {

class Glintra_BurningFX : public engine::Component {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Glintra/Standard/BurningFX";

protected:
    void awake() override;
    void update() override;

private:
    static constexpr float maxTime = 2;
    static constexpr float minColor = 0.02f;
    static constexpr float maxColor = 0.35f;
    bool goUp = true;
    float currTime = 0;
    engine::Ref<engine::Image> CanvasImage;
};

}  // namespace story
