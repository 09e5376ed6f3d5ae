// Wide blurs drawn at a fraction of the screen's size: the picture is shrunk
// (averaging each block of pixels), the blur's taps are taken at the small
// size, the result is smoothed and stretched back with linear filtering. Each
// of those steps softens the picture by itself; a plan says by how much
// (variance along each axis, in square screen pixels, beyond what the same
// taps drawn at full size give), so that the effect can narrow its taps by as
// much and keep the blur's width:
//   ReducedPlan plan = planReduced(4, 0);
//   m.setFloat("_Softening", plan.softening);
//   RenderTexture* blurred = drawReduced(source, plan, m, passes,
//       [&](RenderTexture& picture, RenderTexture& into) { Graphics::blit(&picture, &into, m, kBlur); });
//   Graphics::blit(blurred, destination);
//   RenderTexture::releaseTemporary(blurred);
// The effect's shader brings the three helper passes (ReducedPasses), written alike in each.
#pragma once

#include <functional>

namespace engine {
class Material;
class RenderTexture;
}  // namespace engine

namespace story {

/// The pass indices, in the effect's shader, of: Reduce, four linear taps a texel off diagonally
/// (a quarter-size picture from the full one, each 4 x 4 block averaged); Halve, the same three
/// quarters of a texel off (half the size, the texels weighed [1 3 3 1] along each axis); Smooth,
/// the same half a texel off (the [1 2 1] binomial, stopping grain that alternates from texel to
/// texel); Gaussian, one axis along "_Along" (x, y: a texel that way in texture coordinates; z:
/// sigma in texels, up to about two and a half).
struct ReducedPasses {
    int reduce, halve, smooth, gaussian;
};

struct ReducedPlan {
    int level = 2;          // how many times smaller than the screen: 2, 4 or 8
    float sigma = 0;        // at an eighth: the Gaussian the picture goes through, in its texels
    float softening = 0;    // what all the steps add, square screen pixels along each axis
    float preSoftened = 0;  // of that, what the picture the taps read has before them
};

/// Plans drawing at `level` (2, 4 or 8). At an eighth, the picture the taps read is softened to
/// about `softenTapsTo` (square screen pixels): taps far apart would otherwise show a pattern as
/// fine as their spacing as streaks.
ReducedPlan planReduced(int level, float softenTapsTo);

/// Shrinks `source` as planned, has `taps` draw the blur from the shrunk picture into a target of
/// the same size, smooths it at a quarter or an eighth, and returns the target that holds the
/// result: a temporary for the caller to release. Every other temporary is released here.
engine::RenderTexture* drawReduced(
    engine::RenderTexture& source, const ReducedPlan& plan, engine::Material& m, const ReducedPasses& passes,
    const std::function<void(engine::RenderTexture& picture, engine::RenderTexture& into)>& taps);

}  // namespace story
