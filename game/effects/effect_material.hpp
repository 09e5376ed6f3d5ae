// The one material a camera effect owns, and the two ways effects make it:
// when the effect is enabled (makeOnEnable; never on a device without
// full-screen image effects, where the effect switches itself off) or on
// first use (getOrMake). Either way it comes from the shader named at
// construction and is filled by the effect's own writer; release() destroys
// it at once, so the next one starts from the effect's current fields.
//   EffectMaterial material{"Lumora/Glow", [this](Material& m) { m.setFloat("_Amount", Amount); }};
//   void onEnable() override { material.makeOnEnable(*this); }
//   void onDisable() override { material.release(); }
//   void onDestroy() override { material.release(); }
//   void onRenderImage(RenderTexture& s, RenderTexture* d) override { material.blit(s, d); }
// The material is a run-time object: nothing of it is saved with a scene.
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"

namespace engine {
class RenderTexture;
class Shader;
}  // namespace engine

namespace story {

/// The screen's size in pixels as the shaders take it ("_ScreenResolution": width, height, 0, 0),
/// each side first divided in whole pixels by its divisor (a picture drawn at half size).
engine::Vec4 screenResolution(int widthDivisor = 1, int heightDivisor = 1);

class EffectMaterial {
public:
    /// Writes the effect's initial parameters into a material just made.
    using Writer = std::function<void(engine::Material&)>;

    EffectMaterial(std::string shaderName, Writer writeInitial);
    EffectMaterial(const EffectMaterial&) = delete;
    EffectMaterial& operator=(const EffectMaterial&) = delete;

    /// The material, or null when there is none (a destroyed one counts as none).
    engine::Material* get() const { return material_.get(); }
    /// The material, made and filled first when there is none.
    engine::Material* getOrMake();
    /// The enable step: keeps a material that exists as it is; on a device without image effects
    /// disables `owner` and makes nothing; else makes and fills one. Null when there is none after.
    engine::Material* makeOnEnable(engine::CameraEffect& owner);
    /// Destroys the material at once, if there is one.
    void release();

    /// Draws `source` into `destination` (null: the screen) through every pass of `material`, or
    /// copies it unchanged when `material` is null, so the frame still arrives.
    static void blit(engine::RenderTexture& source, engine::RenderTexture* destination,
                     engine::Material* material);
    /// The same through this material (as it is: nothing is made here).
    void blit(engine::RenderTexture& source, engine::RenderTexture* destination) const {
        blit(source, destination, get());
    }

private:
    engine::Material* make(engine::Shader* shader);

    std::string shaderName_;
    Writer writeInitial_;
    engine::Ref<engine::Material> material_;
};

}  // namespace story
