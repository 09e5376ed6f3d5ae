// Wide blurs drawn at a fraction of the screen's size: the picture is shrunk
// (averaging each block of pixels), the blur's taps are taken at the small
// size, the result is smoothed and stretched back with linear filtering. Each
// of those steps softens the picture by itself; a plan says by how much
// (variance along each axis, in square screen pixels, beyond what the same
// taps drawn at full size give), so that the effect can narrow its taps by as
// much and keep the blur's width:
//   ReducedPlan plan = planReduced(4, 0);
//   m.setFloat("_Softening", plan.softening);
//   RenderTexture* blurred = drawReduced(source, plan,
//       [&](RenderTexture& picture, RenderTexture& into) { Graphics::blit(&picture, &into, m, kBlur); });
//   Graphics::blit(blurred, destination);
//   RenderTexture::releaseTemporary(blurred);
// The steps themselves are the passes of one shader, Lumora/Reduced, drawn
// through a material of their own, so an effect that shrinks its picture in a
// way of its own (the colour glow keeps only its bright part) takes them one by
// one: halve() and gaussian().
#pragma once

#include <functional>

namespace engine {
class RenderTexture;
}  // namespace engine

namespace story {

/// The shader of the shared steps.
inline constexpr const char* kReducedShader = "Lumora/Reduced";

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
    engine::RenderTexture& source, const ReducedPlan& plan,
    const std::function<void(engine::RenderTexture& picture, engine::RenderTexture& into)>& taps);

/// Half the size of `picture`, the 4 x 4 texels around each new one weighed [1 3 3 1] along each
/// axis, so that little finer than the new texels folds back: a new temporary; `picture` (a
/// temporary) is given back.
engine::RenderTexture* halve(engine::RenderTexture* picture);

/// A Gaussian of `sigma` texels (up to about two and a half) along both axes of `picture`, in
/// place, through `scratch`, a target of the same size. A sigma of 0 leaves it as it is.
void gaussian(engine::RenderTexture& picture, engine::RenderTexture& scratch, float sigma);

}  // namespace story
