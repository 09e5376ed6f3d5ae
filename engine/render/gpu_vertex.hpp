// Render layer internals: the vertex layout every draw uses (position, uv,
// RGBA8 colour at attribute locations 0, 1, 2) and the blend states that
// passes name. Not for use outside engine/render.
#pragma once

#include <cstdint>

#include "engine/render/shader.hpp"

namespace engine::gpu {

struct Vertex {
    float x, y, u, v;
    uint8_t rgba[4];
};

/// Points attributes 0..2 at the bound array buffer in the Vertex layout.
void setVertexLayout();
/// Sets the GL blend state of `mode`; Default means `fallback`.
void applyBlend(BlendMode mode, BlendMode fallback);
/// Column-major identity, for passes drawn in clip space.
extern const float kIdentity[16];

}  // namespace engine::gpu
