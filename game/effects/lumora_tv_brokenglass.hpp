// Cracked glass over the picture: cracks of four sizes whose amounts the four
// setters drive (0 = none of that size). The material is made when enabled and
// kept when disabled, so the glass comes back with its last values.
#pragma once

#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "game/effects/effect_material.hpp"

namespace story {

class Lumora_TV_BrokenGlass : public engine::CameraEffect {
public:
    /// Each writes one crack size into the material ("_Value2" to "_Value5"); nothing is stored,
    /// and without a material nothing happens.
    void setSmall(float small);
    void setMed(float med);
    void setHigh(float high);
    void setBig(float big);

    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    /// The material as it is now; null before the first enable or without image effects.
    engine::Material* currentMaterial() const { return material.get(); }

protected:
    void onEnable() override;
    void onDestroy() override;

private:
    void write(const char* name, float value);
    static void writeInitial(engine::Material& m);

    EffectMaterial material{"Lumora/TV_BrokenGlass", [](engine::Material& m) { writeInitial(m); }};
};

}  // namespace story
