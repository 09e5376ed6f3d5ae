/*
 * Draws cracked glass over the camera picture through one material whose parameters are the
 * effect's only state. The four setters each overwrite one amount in it, and every draw uses
 * whatever the material then holds. The pass is picked anew at each draw, from whether the crack
 * picture is bound.
 */
#include "game/effects/lumora_tv_brokenglass.hpp"

#include "engine/data/resources.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/texture.hpp"

namespace story {
namespace {

// Pass indices of Lumora/TV_BrokenGlass.
constexpr int kCracksFromPicture = 0;
constexpr int kCracksProcedural = 1;

}  // namespace

void Lumora_TV_BrokenGlass::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Value", 0.002f);
    // The four amounts start at 0, so no cracks show until a setter raises one.
    m.setFloat("_Value2", 0);
    m.setFloat("_Value3", 0);
    m.setFloat("_Value4", 0);
    m.setFloat("_Value5", 0);
    m.setTexture("_MainTex2", engine::resource<engine::Texture>(kGlassTexture));
}

void Lumora_TV_BrokenGlass::write(const char* name, float value) {
    if (engine::Material* m = material.get()) m->setFloat(name, value);
}

void Lumora_TV_BrokenGlass::onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) {
    engine::Material* m = material.get();
    // Without the crack picture (or a material) the shader makes the cracks itself.
    int pass = m && m->getTexture("_MainTex2") ? kCracksFromPicture : kCracksProcedural;
    // With no material there is no pass to name, so -1 goes along with the null.
    engine::Graphics::blit(&source, destination, m, m ? pass : -1);
}

void Lumora_TV_BrokenGlass::setSmall(float small) { write("_Value2", small); }
void Lumora_TV_BrokenGlass::setMed(float med) { write("_Value3", med); }
void Lumora_TV_BrokenGlass::setHigh(float high) { write("_Value4", high); }
void Lumora_TV_BrokenGlass::setBig(float big) { write("_Value5", big); }

}  // namespace story
