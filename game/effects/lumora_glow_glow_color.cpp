#include "game/effects/lumora_glow_glow_color.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"
#include "game/effects/reduced_drawing.hpp"

namespace story {
namespace {

using engine::Graphics;
using engine::RenderTexture;

// Pass indices of Lumora/Glow_Glow_Color.
constexpr int kComposite = 0;
constexpr int kBrightPart = 1;

// The glow's spread as it was first drawn, at half size: per blur pass, fifteen taps a step apart
// with Gaussian weights of sigma three steps, the step growing with the amount; past a step of a
// texel, each pixel shifted its taps by up to half a step either way (fully from two texels on).
// Two passes along each axis, the first at the material's "_Amount" and the second at twice the
// field.
// The variance of the fifteen taps' weights, in steps squared.
double glowTapVariance() {
    static const double v = [] {
        double sum = 0, total = 0;
        for (int i = -7; i <= 7; ++i) {
            double t = i / 3.0, w = std::exp(-0.5 * t * t);
            sum += w * i * i;
            total += w;
        }
        return sum / total;
    }();
    return v;
}

// The variance along one axis of one pass at that amount, in half-screen texels squared.
double passVariance(float amount, float halfHeight) {
    double step = std::max(amount, 0.0f) * halfHeight / 960.0;
    double shift = std::clamp(step - 1, 0.0, 1.0);  // the shift's reach, in steps
    return step * step * (glowTapVariance() + shift * shift / 12);
}

// How much the smaller sizes soften the glow by themselves beyond the half size it was first
// blurred at (half-screen texels squared): a level `level` half-size texels to a texel is
// stretched back with a wider tent, and each halving below the quarter size weighs its texels
// [1 3 3 1], three quarters of a texel squared. (The bright part at a quarter averages the same
// 4 x 4 pixels as it did at half size.)
double softeningAt(int level) {
    double v = (level * level - 1) / 6.0;
    for (int l = 2; l < level; l *= 2) v += 0.75 * l * l;
    return v;
}

// The sizes the glow is blurred at, in half-size texels to one of theirs: from a quarter of the
// screen down to a thirty-second. The smallest one whose Gaussian is still this many of its
// texels wide is taken: from there, stretching it back shows no blocks.
constexpr int kFinestLevel = 2;
constexpr int kCoarsestLevel = 16;
constexpr double kNarrowestSigma = 1.0;

}  // namespace

void Lumora_Glow_Glow_Color::writeInitial(engine::Material& m) const {
    m.setFloat("_TimeX", 1);
    m.setFloat("_Amount", Amount);
    m.setFloat("_Value1", Threshold);
    m.setFloat("_Value2", 0.55f);
    m.setFloat("_Value3", 0.56f);
    m.setColor("_GlowColor", GlowColor);
    // Spreads are measured against the half screen; the halves are whole pixels.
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
    engine::Material* m = material.get();
    if (!m) {
        EffectMaterial::blit(source, destination, nullptr);
        return;
    }
    float halfHeight = m->getVector("_ScreenResolution").y;
    if (halfHeight <= 0) halfHeight = static_cast<float>(source.height() / 2);
    // Both pairs of passes at once: Gaussians one after the other are one Gaussian.
    double variance = passVariance(m->getFloat("_Amount"), halfHeight);
    leaveWideBlur(*m);
    variance += passVariance(m->getFloat("_Amount"), halfHeight);
    int level = kFinestLevel;
    while (level < kCoarsestLevel) {
        int next = level * 2;
        if (variance - softeningAt(next) < kNarrowestSigma * kNarrowestSigma * next * next) break;
        level = next;
    }
    double sigma = std::sqrt(std::max(variance - softeningAt(level), 0.0)) / level;  // in its texels

    RenderTexture* glow = RenderTexture::getTemporary(source.width() / (2 * kFinestLevel),
                                                      source.height() / (2 * kFinestLevel));
    Graphics::blit(&source, glow, m, kBrightPart);
    for (int l = kFinestLevel * 2; l <= level; l *= 2) glow = halve(glow);
    RenderTexture* across = RenderTexture::getTemporary(glow->width(), glow->height());
    gaussian(*glow, *across, static_cast<float>(sigma));
    RenderTexture::releaseTemporary(across);
    m->setTexture("_MainTex2", glow);
    Graphics::blit(&source, destination, m, kComposite);
    RenderTexture::releaseTemporary(glow);
}

}  // namespace story
