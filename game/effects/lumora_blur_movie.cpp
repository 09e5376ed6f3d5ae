#include "game/effects/lumora_blur_movie.hpp"

#include <algorithm>

#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"
#include "game/effects/reduced_drawing.hpp"

namespace story {
namespace {

using engine::Graphics;
using engine::RenderTexture;

// Pass indices of Lumora/Blur_Movie.
constexpr int kBlur = 0;    // 24 taps
constexpr int kBlur12 = 1;  // the first 12
constexpr int kBlur8 = 2;   // the first 8

// As in the shader: the disc's radius at _Radius == _Factor as a share of the screen height, and
// the taps' spread along one axis as a share of the radius squared.
constexpr float kSpreadPerFactor = 0.03f;
constexpr float kDiscVariance = 0.205f;

// The disc's radius in screen pixels from which it is drawn at a quarter and at an eighth of the
// screen's size rather than a half. The smaller sizes soften the picture by themselves and the
// disc gives that up (see the shader): from these radii on the smaller size takes under a third
// of the blur, which the eye does not tell from the disc drawn at full size.
constexpr float kDiscQuarterFromPixels = 16;
constexpr float kDiscEighthFromPixels = 32;

// The disc's radius in screen pixels with the material's values, as the shader measures it.
float discRadiusPixels(const engine::Material& m, int sourceHeight) {
    float height = m.getVector("_ScreenResolution").y;
    if (height <= 0) height = static_cast<float>(sourceHeight);
    return std::max(m.getFloat("_Radius"), 0.0f) / std::max(m.getFloat("_Factor"), 1.0f) * kSpreadPerFactor *
           height;
}

// How many times smaller than the screen a disc of that radius is drawn (2, 4 or 8), or 0 when
// there is no blur to draw.
int reductionFor(float discRadius) {
    if (discRadius <= 0) return 0;
    if (discRadius < kDiscQuarterFromPixels) return 2;
    return discRadius < kDiscEighthFromPixels ? 4 : 8;
}

}  // namespace

void Lumora_Blur_Movie::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Radius", radi);
    m.setFloat("_Factor", Factor);
    m.setVector("_ScreenResolution", screenResolution());
}

engine::Material* Lumora_Blur_Movie::getMaterial() { return material.getOrMake(); }

void Lumora_Blur_Movie::setRadius(float v) {
    radi = v;
    if (engine::Material* m = getMaterial()) m->setFloat("_Radius", radi);
}

void Lumora_Blur_Movie::onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) {
    engine::Material* m = getMaterial();
    float radius = m ? discRadiusPixels(*m, source.height()) : 0;
    int reduction = reductionFor(radius);
    if (reduction == 0) {
        // No blur: the picture as it is.
        EffectMaterial::blit(source, destination, nullptr);
        return;
    }
    // At an eighth, the taps read a picture softened to about an eighth of the radius.
    ReducedPlan plan = planReduced(reduction, radius * radius / 64);
    float spread = kDiscVariance * radius * radius;
    if (spread < plan.softening) {
        // A disc narrower than the half size's own softening, at most five pixels across: drawn at
        // full size, where eight taps cover it.
        m->setFloat("_Softening", 0);
        Graphics::blit(&source, destination, m, kBlur8);
        return;
    }
    m->setFloat("_Softening", plan.softening);
    // At half size the disc is at most 16 texels across: half the spiral's taps cover it.
    int pass = reduction == 2 ? kBlur12 : kBlur;
    RenderTexture* blurred = drawReduced(
        source, plan,
        [m, pass](RenderTexture& picture, RenderTexture& into) { Graphics::blit(&picture, &into, m, pass); });
    Graphics::blit(blurred, destination);
    RenderTexture::releaseTemporary(blurred);
}

void Lumora_Blur_Movie::onDisable() { material.release(); }

// A material made by a setter while the effect was off has no onDisable to free it.
void Lumora_Blur_Movie::onDestroy() { material.release(); }

}  // namespace story
