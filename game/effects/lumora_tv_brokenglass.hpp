// Cracked glass over the picture: cracks of four sizes whose amounts the four
// setters drive (0 = none of that size). The material is made when enabled and
// kept when disabled, so the glass comes back with its last values.
#pragma once

#include "game/effects/enabled_material_effect.hpp"

namespace story {

class Lumora_TV_BrokenGlass : public EnabledMaterialEffect {
public:
    /// What it loads by name (declared where the type registers, for the validator).
    static constexpr const char* kShader = "Lumora/TV_BrokenGlass";
    static constexpr const char* kGlassTexture = "Lumora_TV_BrokenGlass1";

    Lumora_TV_BrokenGlass() : EnabledMaterialEffect(kShader) {}

    /// Each writes one crack size into the material ("_Value2" to "_Value5"); nothing is stored,
    /// and without a material nothing happens.
    void setSmall(float small);
    void setMed(float med);
    void setHigh(float high);
    void setBig(float big);

    /// Draws through the pass for the crack picture, or the procedural one without it.
    void onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

protected:
    void writeInitial(engine::Material& m) const override;
    /// No disable step: the glass keeps its material, and its values, while it is off.
    void onDisable() override {}

private:
    void write(const char* name, float value);
};

}  // namespace story
