#include "game/effects/lumora_glow_glow_color.hpp"

#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"

namespace story {
namespace {

// Pass indices of Lumora/Glow_Glow_Color.
constexpr int kBlurVertical = 0;
constexpr int kComposite = 1;
constexpr int kBlurHorizontal = 2;
constexpr int kBrightPart = 3;

}  // namespace

void Lumora_Glow_Glow_Color::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Amount", Amount);
    m.setFloat("_Value1", Threshold);
    m.setFloat("_Value2", 0.55f);
    m.setFloat("_Value3", 0.56f);
    m.setColor("_GlowColor", GlowColor);
    // The glow is blurred at half size; the halves are whole pixels.
    m.setVector("_ScreenResolution", screenResolution(2, 2));
}

void Lumora_Glow_Glow_Color::setAmountThres(float amount, float threshold) {
    Amount = amount;
    Threshold = threshold;
    if (engine::Material* m = material.get()) {
        m->setFloat("_Amount", Amount);
        m->setFloat("_Value1", threshold);
    }
}

void Lumora_Glow_Glow_Color::leaveWideBlur(engine::Material& m) const { m.setFloat("_Amount", 2 * Amount); }

void Lumora_Glow_Glow_Color::onFrameNotDrawn() {
    if (engine::Material* m = material.get()) leaveWideBlur(*m);
}

void Lumora_Glow_Glow_Color::onRenderImage(engine::RenderTexture& source,
                                           engine::RenderTexture* destination) {
    using engine::Graphics;
    using engine::RenderTexture;
    engine::Material* m = material.get();
    if (!m) {
        EffectMaterial::blit(source, destination, nullptr);
        return;
    }
    int w = source.width() / FastFilter;
    int h = source.height() / FastFilter;
    RenderTexture* a = RenderTexture::getTemporary(w, h, engine::FilterMode::Linear);
    RenderTexture* b = RenderTexture::getTemporary(w, h);
    Graphics::blit(&source, a, m, kBrightPart);
    Graphics::blit(a, b, m, kBlurHorizontal);
    Graphics::blit(b, a, m, kBlurVertical);
    leaveWideBlur(*m);
    Graphics::blit(a, b, m, kBlurHorizontal);
    Graphics::blit(b, a, m, kBlurVertical);
    m->setTexture("_MainTex2", a);
    Graphics::blit(&source, destination, m, kComposite);
    RenderTexture::releaseTemporary(a);
    RenderTexture::releaseTemporary(b);
}

}  // namespace story
