// What the render layer holds right now, for tests and benchmarks that look for leaks: live
// materials, textures (render targets among them) and the bytes their pixels take, in memory
// (decoded and waiting for their upload) and on the GL (every mip level; counted for the current
// context only: what a context that is gone held is nobody's). Kept up to date as things are
// made, filled, uploaded and freed, so reading it costs nothing.
#pragma once

#include <cstddef>

namespace engine {

struct RenderCounts {
    long materials = 0;
    long textures = 0;       // every live Texture, render targets included
    long renderTargets = 0;  // live RenderTextures
    size_t pixelBytes = 0;   // decoded pixels held in memory until their upload
    size_t glBytes = 0;      // texture storage on the GL in the current context

    bool operator==(const RenderCounts&) const = default;
};

RenderCounts renderCounts();

}  // namespace engine

namespace engine::detail {
// Kept by the render layer's own types.
void countMaterials(long change);
void countTextures(long change);
void countRenderTargets(long change);
void countPixelBytes(long long change);
/// One texture's storage on the GL becomes `now` bytes in the current context; `held` and
/// `heldGeneration` are what it had and in which context, updated here.
void countGlBytes(size_t& held, unsigned& heldGeneration, size_t now);
}  // namespace engine::detail
