/*
 * Keeps running totals that other render code adjusts by signed changes, and copies them into one
 * snapshot on request. The object and pixel totals are relaxed atomics, so a snapshot taken during
 * changes may mix older and newer values. GL bytes sit in a plain struct instead, tied to one
 * context generation.
 */
#include "engine/render/render_counts.hpp"

#include <atomic>

#include "engine/render/gpu.hpp"

namespace engine {
namespace {

std::atomic<long> materials{0};
std::atomic<long> textures{0};
std::atomic<long> renderTargets{0};
std::atomic<long long> pixelBytes{0};

// GL storage, of one context: the first upload in a new context starts the count again.
struct GlCount {
    size_t bytes = 0;
    unsigned generation = 0;
};
GlCount glCount;

}  // namespace

RenderCounts renderCounts() {
    RenderCounts c;
    c.materials = materials.load(std::memory_order_relaxed);
    c.textures = textures.load(std::memory_order_relaxed);
    c.renderTargets = renderTargets.load(std::memory_order_relaxed);
    c.pixelBytes = static_cast<size_t>(pixelBytes.load(std::memory_order_relaxed));
    c.glBytes = gpu::hasContext() && glCount.generation == gpu::generation() ? glCount.bytes : 0;
    return c;
}

namespace detail {

void countMaterials(long change) { materials.fetch_add(change, std::memory_order_relaxed); }
void countTextures(long change) { textures.fetch_add(change, std::memory_order_relaxed); }
void countRenderTargets(long change) { renderTargets.fetch_add(change, std::memory_order_relaxed); }
void countPixelBytes(long long change) { pixelBytes.fetch_add(change, std::memory_order_relaxed); }

void countGlBytes(size_t& held, unsigned& heldGeneration, size_t now) {
    // Only bytes counted under the total's own generation come off; subtracting an older context's
    // share would wrap the unsigned total.
    if (held && heldGeneration == glCount.generation) glCount.bytes -= held;
    held = now;
    heldGeneration = gpu::generation();
    // Freeing stops here and leaves the total's generation alone. Going from 400 to 1600 bytes
    // takes 400 off above and adds 1600 below.
    if (!now) return;
    if (glCount.generation != heldGeneration) glCount = {0, heldGeneration};
    glCount.bytes += now;
}

}  // namespace detail
}  // namespace engine
