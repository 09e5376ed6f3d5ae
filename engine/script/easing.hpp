// Easing curves for tweens: map linear progress t in [0, 1] to eased progress.
// The standard Penner curves: Linear, InQuad, OutQuad, InOutQuad, InQuart, InQuint, OutQuint,
// InOutCubic, OutBounce. Every curve gives 0 at t = 0 and 1 at t = 1; t outside [0, 1] is clamped.
#pragma once

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InQuart, InQuint, OutQuint, InOutCubic, OutBounce };

/// Eased progress for linear progress `t` (clamped to [0, 1]).
float ease(Ease curve, float t);

}  // namespace engine
