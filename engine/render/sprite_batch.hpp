// The UI batcher: collects quads and triangles in world space, each with a
// texture and a material, and draws them in the order they came, merging
// neighbours with the same texture, material, matrix and scissor box into one
// draw call. A page of images that share a sprite costs one draw. Used by the
// canvas renderer; it knows nothing of nodes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/gpu_vertex.hpp"

namespace engine {

class Material;
class RenderTexture;
class Texture;

/// A box of the target's pixels, origin at its bottom-left.
struct ScissorBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScissorBox&) const = default;
};

class SpriteBatch {
public:
    SpriteBatch() = default;
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    /// Starts collecting for a target (null: the screen).
    void begin(RenderTexture* target);
    /// The world-to-clip matrix (column-major) for what is added next.
    void setMatrix(const float matrix[16]);
    /// What is added next draws only inside the box (none: anywhere). A change ends the batch.
    void setScissor(const std::optional<ScissorBox>& box);
    const std::optional<ScissorBox>& scissor() const { return scissor_; }
    /// Corners in order bottom-left, bottom-right, top-right, top-left. Null texture: white.
    /// Null material: Graphics::defaultMaterial().
    void addQuad(const Vec2 pos[4], const Vec2 uv[4], const Color col[4], Texture* texture,
                 Material* material);
    /// Three vertices per triangle.
    void addTriangles(const Vec2* pos, const Vec2* uv, const Color* col, size_t count, Texture* texture,
                      Material* material);
    /// Uploads and draws everything collected.
    void end();

    size_t batchCount() const { return batches_.size(); }

private:
    struct Batch {
        Material* material;
        Texture* texture;
        int matrix;
        int scissor;  // index into scissors_, -1 for none
        uint32_t firstIndex;
        uint32_t indexCount;
    };
    Batch& batchFor(Texture* texture, Material* material);
    /// Adds the pixels a convex polygon (3 or 4 corners, world space) covers to the frame's count.
    void countPixels(const Vec2* pos, int count);
    void release();

    RenderTexture* target_ = nullptr;
    Vec2 targetSize_;  // in pixels
    std::vector<gpu::Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    std::vector<std::array<float, 16>> matrices_;
    std::vector<ScissorBox> scissors_;
    std::optional<ScissorBox> scissor_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    uint32_t generation_ = 0;
    size_t vboCapacity_ = 0, iboCapacity_ = 0;
};

}  // namespace engine
