#include "game/effects/reduced_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/object.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_texture.hpp"

namespace story {
namespace {

using engine::Graphics;
using engine::RenderTexture;

// The passes of Lumora/Reduced, in the order the file has them.
constexpr int kReduce = 0;
constexpr int kSmooth = 1;
constexpr int kHalve = 2;
constexpr int kGaussian = 3;

// One material serves every effect: the steps read nothing of an effect's own, and "_Along" is
// written before each Gaussian.
engine::Material& steps() {
    static engine::Ref<engine::Material> material;
    if (!material) material = engine::Material::create(kReducedShader);
    return *material;
}

// How much a step softens the picture (variance along each axis, square screen pixels).
// Averaging d x d pixels into one.
float averaged(float d) { return (d * d - 1) / 12; }
// Linear taps between texels d pixels apart: a tent of a sixth of a texel squared, less the one
// between full-size pixels that a full-size drawing has as well.
float tapsBetween(float d) { return (d * d - 1) / 6; }
// Smoothing: the [1 2 1] binomial's half a texel squared.
float smoothed(float d) { return 0.5f * d * d; }
// Halving a picture of texels d pixels wide: the [1 3 3 1] weights' three quarters of a texel squared.
float halved(float d) { return 0.75f * d * d; }
// Stretching back from d times smaller: a tent a texel wide.
float stretched(float d) { return d * d / 6; }

}  // namespace

ReducedPlan planReduced(int level, float softenTapsTo) {
    ReducedPlan plan;
    plan.level = level <= 2 ? 2 : level <= 4 ? 4 : 8;
    auto d = static_cast<float>(plan.level);
    plan.preSoftened =
        plan.level == 8 ? averaged(4) + halved(4) + tapsBetween(8) : averaged(d) + tapsBetween(d);
    if (plan.level == 8) {
        float more = std::max(softenTapsTo - plan.preSoftened, 0.0f);
        plan.sigma = std::sqrt(more) / d;
        plan.preSoftened += more;
    }
    plan.softening = plan.preSoftened + (plan.level > 2 ? smoothed(d) : 0) + stretched(d);
    return plan;
}

RenderTexture* drawReduced(RenderTexture& source, const ReducedPlan& plan,
                           const std::function<void(RenderTexture& picture, RenderTexture& into)>& taps) {
    int w = source.width() / plan.level, h = source.height() / plan.level;
    RenderTexture* picture = nullptr;
    if (plan.level == 2) {
        // One linear tap between four texels averages them: a plain copy halves the picture.
        picture = RenderTexture::getTemporary(w, h);
        Graphics::blit(&source, picture);
    } else {
        picture = RenderTexture::getTemporary(source.width() / 4, source.height() / 4);
        Graphics::blit(&source, picture, &steps(), kReduce);
        if (plan.level == 8) picture = halve(picture);
    }
    RenderTexture* other = RenderTexture::getTemporary(w, h);
    gaussian(*picture, *other, plan.sigma);
    taps(*picture, *other);
    std::swap(picture, other);
    if (plan.level > 2) {
        Graphics::blit(picture, other, &steps(), kSmooth);
        std::swap(picture, other);
    }
    RenderTexture::releaseTemporary(other);
    return picture;
}

RenderTexture* halve(RenderTexture* picture) {
    RenderTexture* half = RenderTexture::getTemporary(picture->width() / 2, picture->height() / 2);
    Graphics::blit(picture, half, &steps(), kHalve);
    RenderTexture::releaseTemporary(picture);
    return half;
}

void gaussian(RenderTexture& picture, RenderTexture& scratch, float sigma) {
    if (!(sigma > 0)) return;
    engine::Material& m = steps();
    m.setVector("_Along", {1.0f / static_cast<float>(picture.width()), 0, sigma, 0});
    Graphics::blit(&picture, &scratch, &m, kGaussian);
    m.setVector("_Along", {0, 1.0f / static_cast<float>(picture.height()), sigma, 0});
    Graphics::blit(&scratch, &picture, &m, kGaussian);
}

}  // namespace story
