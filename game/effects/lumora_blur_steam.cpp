#include "game/effects/lumora_blur_steam.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"
#include "game/effects/reduced_drawing.hpp"

namespace story {
namespace {

using engine::Graphics;
using engine::RenderTexture;

// Pass indices of Lumora/Blur_Steam (pass 0 draws it all at full size).
constexpr int kSteamSpread = 1;
constexpr int kFog = 2;

// The taps' reach in the middle of the screen (where it is shortest, the steam growing three times
// as wide towards the corners), in screen pixels, from which they are taken at a quarter and at
// an eighth of the screen's size rather than a half. The smaller sizes soften the picture by
// themselves and the taps give that up (see the shader): from the first, the quarter size's steps
// spread about as far as the taps do in the middle and a tenth as far at the corners; from the
// second, the eighth's a quarter and a fortieth. What shows most of steam is its haze.
constexpr float kReachQuarterFromPixels = 8;
constexpr float kReachEighthFromPixels = 32;
// Where the shader's rim is least: the middle of the screen.
constexpr float kLeastRim = 0.45f;

// The taps' spread along one axis as a share of their reach squared: tap i of 12 lies
// (i / 12) to the power of the tightening out, in every direction alike.
float steamTapVariance(float quality) {
    float tighten = 1.0f + (0.6f - 1.0f) * std::clamp(quality, 0.0f, 1.0f);
    float sum = 0;
    for (int i = 1; i <= 12; ++i) sum += std::pow(static_cast<float>(i) / 12, 2 * tighten);
    return sum / 12 / 2;
}

}  // namespace

void Lumora_Blur_Steam::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Radius", 0);
    m.setFloat("_Quality", 0.75f);
    m.setVector("_ScreenResolution", screenResolution());
}

void Lumora_Blur_Steam::setRadius(float rad) {
    if (engine::Material* m = material.get()) m->setFloat("_Radius", rad);
}

void Lumora_Blur_Steam::onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) {
    engine::Material* m = material.get();
    float thickness = m ? m->getFloat("_Radius") : 0;
    if (thickness <= 0) {
        // Clear: the picture as it is.
        EffectMaterial::blit(source, destination, nullptr);
        return;
    }
    float height = m->getVector("_ScreenResolution").y;
    if (height <= 0) height = static_cast<float>(source.height());
    float reach = thickness * 0.25f * kLeastRim * height;  // as the shader has it, in the middle
    int level = reach < kReachQuarterFromPixels ? 2 : reach < kReachEighthFromPixels ? 4 : 8;
    // At an eighth, the taps read a picture softened to about an eighth of their reach.
    ReducedPlan plan = planReduced(level, reach * reach / 64);
    m->setFloat("_Shrink", plan.softening / steamTapVariance(m->getFloat("_Quality")));
    RenderTexture* spread = drawReduced(source, plan, [m](RenderTexture& picture, RenderTexture& into) {
        Graphics::blit(&picture, &into, m, kSteamSpread);
    });
    m->setTexture("_MainTex2", spread);
    Graphics::blit(&source, destination, m, kFog);
    RenderTexture::releaseTemporary(spread);
}

}  // namespace story
