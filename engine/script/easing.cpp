/*
 * Maps tween progress to curve values, clamping first so the formulas only see t strictly between
 * 0 and 1.
 */
#include "engine/script/easing.hpp"

namespace engine {
namespace {

// Four parabolas joined end to end: at t = 1 / 2.75 the first gives 1, and the second starts there
// with 0.25 + 0.75 = 1.
float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float ease(Ease curve, float t) {
    // Written so that NaN ends up at 0 rather than leaking into positions.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    // The Out curves apply the In formula to u and flip it: OutQuad at 0.25 gives 1 - 0.75 * 0.75
    // = 0.4375.
    const float u = 1.f - t;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - u * u;
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * u * u;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint:
            return 1.f - u * u * u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4.f * t * t * t : 1.f - 4.f * u * u * u;
        case Ease::OutBounce:
            return outBounce(t);
    }
    return t;
}

}  // namespace engine
