// The game's own soft vignette: darkens the edges in a circle that stays round
// on any screen shape. Its shader comes from the scene data; the material is
// made at the first enable and lives as long as the component, and every
// enable writes the main camera's current aspect ratio and the two fields.
#pragma once

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/shader.hpp"

namespace engine {
class TypeRegistry;
}

namespace story {

class Vignette : public engine::CameraEffect {
public:
    float _falloff = 0.5f;
    float darkness = 2;

    /// Stores both values and writes "_Falloff" and "_Dark" (when there is a material).
    void set(float fall, float dark);

    /// Draws through pass 0 only.
    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    engine::Material* currentMaterial() const { return _material.get(); }
    /// The shader the scene data gives; code that builds a vignette sets it before enabling.
    /// Enabling without one makes no material, and frames pass unchanged.
    void setShader(engine::Shader* shader) { _shader = shader; }

protected:
    void onEnable() override;
    void onDestroy() override;

private:
    friend void registerMoodEffectTypes(engine::TypeRegistry& types);

    engine::Ref<engine::Shader> _shader;
    engine::Ref<engine::Material> _material;
};

}  // namespace story
