/*
 * Gathers vertices, indices, matrices and scissor boxes in memory, then uploads them together and
 * replays the batches in order. begin() must come first, since it stores the identity matrix the
 * other calls rely on. setMatrix() and setScissor() affect only what is added after them, because
 * each batch keeps the index of the matrix and box current when it was opened. Batches hold plain
 * pointers to textures and materials, which must stay alive until end() has drawn. end() leaves
 * the lists filled; the next begin() empties them.
 */
#include "engine/render/sprite_batch.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/screen.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/shader.hpp"

namespace engine {
namespace {

// Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 128, and 1.0 gives 255.5, cut
// to 255.
gpu::Vertex vertex(Vec2 p, Vec2 uv, Color c) {
    auto byte = [](float v) { return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f); };
    return {p.x, p.y, uv.x, uv.y, {byte(c.r), byte(c.g), byte(c.b), byte(c.a)}};
}

// The area of a convex polygon (up to four corners) inside a box, all in pixels.
double areaInside(const Vec2* corners, int count, const ScissorBox& box) {
    // Cutting a convex polygon with one edge adds at most one corner, so four corners and four
    // edges need no more than eight places.
    Vec2 a[8], b[8];
    int n = count;
    std::copy(corners, corners + count, a);
    const float edges[4] = {static_cast<float>(box.x), static_cast<float>(box.y),
                            static_cast<float>(box.x + box.width), static_cast<float>(box.y + box.height)};
    for (int e = 0; e < 4 && n > 0; ++e) {
        // Keeps what lies on the inner side of one edge of the box (x >= left, y >= bottom, ...).
        auto side = [&](Vec2 p) {
            // Edges run left, bottom, right, top: even ones test x, odd ones y, and the last two
            // are upper limits, so their sign is turned.
            float v = e % 2 == 0 ? p.x : p.y;
            return e < 2 ? v - edges[e] : edges[e] - v;
        };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            Vec2 p = a[i], q = a[(i + 1) % n];
            float sp = side(p), sq = side(q);
            if (sp >= 0) b[m++] = p;
            // The side from p to q crosses the edge, and the two distances give the place: sp = 3
            // and sq = -1 cut it at 3/4 of the way. Their signs differ, so the divisor is not
            // zero.
            if ((sp >= 0) != (sq >= 0)) b[m++] = p + (q - p) * (sp / (sp - sq));
        }
        n = m;
        std::copy(b, b + m, a);
    }
    // The shoelace sum gives twice the area, negative for clockwise corners, hence the abs. A
    // polygon clipped away entirely gives 0.
    double twice = 0;
    for (int i = 0; i < n; ++i)
        twice += double{a[i].x} * a[(i + 1) % n].y - double{a[(i + 1) % n].x} * a[i].y;
    return std::abs(twice) / 2;
}

}  // namespace

SpriteBatch::~SpriteBatch() { release(); }

void SpriteBatch::release() {
    // Names from an earlier context are only forgotten, as they may belong to other objects now.
    if (generation_ == gpu::generation() && gpu::hasContext()) {
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (ibo_) glDeleteBuffers(1, &ibo_);
    }
    vao_ = vbo_ = ibo_ = 0;
    vboCapacity_ = iboCapacity_ = 0;
}

void SpriteBatch::begin(RenderTexture* target) {
    target_ = target;
    targetSize_ = target ? Vec2{static_cast<float>(target->width()), static_cast<float>(target->height())}
                         : Vec2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    matrices_.clear();
    scissors_.clear();
    scissor_.reset();
    // Entry 0 is the identity, so matrices_.back() is valid even if setMatrix() is not called.
    matrices_.emplace_back();
    std::copy(gpu::kIdentity, gpu::kIdentity + 16, matrices_.back().begin());
}

void SpriteBatch::setMatrix(const float matrix[16]) {
    // An unchanged matrix adds no entry, so the open batch can go on growing. Only the last entry
    // is compared: A, B, A stores three.
    if (std::equal(matrix, matrix + 16, matrices_.back().begin())) return;
    matrices_.emplace_back();
    std::copy(matrix, matrix + 16, matrices_.back().begin());
}

void SpriteBatch::setScissor(const std::optional<ScissorBox>& box) {
    if (box == scissor_) return;
    scissor_ = box;
    // Lifting the box stores nothing; batchFor() then writes -1. While a box is set, it is the
    // last entry of scissors_.
    if (box) scissors_.push_back(*box);
}

SpriteBatch::Batch& SpriteBatch::batchFor(Texture* texture, Material* material) {
    // Replaced before the comparison, so a null material and the default one passed by name share
    // a batch.
    if (!material) material = Graphics::defaultMaterial();
    int matrix = static_cast<int>(matrices_.size()) - 1;
    int scissor = scissor_ ? static_cast<int>(scissors_.size()) - 1 : -1;
    // Only the last batch is considered, because joining an earlier one would change the drawing
    // order. A new batch starts at the current end of indices_ with a count of 0, so the caller
    // must add its indices and raise indexCount before the next call.
    if (batches_.empty() || batches_.back().material != material || batches_.back().texture != texture ||
        batches_.back().matrix != matrix || batches_.back().scissor != scissor)
        batches_.push_back({material, texture, matrix, scissor, static_cast<uint32_t>(indices_.size()), 0});
    return batches_.back();
}

void SpriteBatch::addQuad(const Vec2 pos[4], const Vec2 uv[4], const Color col[4], Texture* texture,
                          Material* material) {
    Batch& b = batchFor(texture, material);
    auto base = static_cast<uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back(vertex(pos[i], uv[i], col[i]));
    // Two triangles share the diagonal from corner 0 to corner 2; a second quad, with base 4, gets
    // 4, 5, 6, 4, 6, 7.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
    b.indexCount += 6;
    countPixels(pos, 4);
}

void SpriteBatch::countPixels(const Vec2* pos, int count) {
    // The matrix maps to clip space (x and y alone: the canvas matrices are flat), then to pixels.
    const std::array<float, 16>& m = matrices_.back();
    Vec2 px[4];
    for (int i = 0; i < count; ++i) {
        float cx = m[0] * pos[i].x + m[4] * pos[i].y + m[12], cy = m[1] * pos[i].x + m[5] * pos[i].y + m[13];
        // Clip space runs from -1 to 1, so cx = 0 on a target 800 wide lands at pixel 400.
        px[i] = {(cx + 1) * 0.5f * targetSize_.x, (cy + 1) * 0.5f * targetSize_.y};
    }
    ScissorBox all{0, 0, static_cast<int>(targetSize_.x), static_cast<int>(targetSize_.y)};
    // Counted as shapes are added, so overlapping shapes count in full each time, and extra passes
    // add nothing.
    gpu::stats().pixels += std::llround(areaInside(px, count, scissor_ ? *scissor_ : all));
}

void SpriteBatch::addTriangles(const Vec2* pos, const Vec2* uv, const Color* col, size_t count,
                               Texture* texture, Material* material) {
    // Leftover vertices that make no whole triangle are dropped: 7 become 6.
    count -= count % 3;
    if (!count) return;
    Batch& b = batchFor(texture, material);
    auto base = static_cast<uint32_t>(vertices_.size());
    for (size_t i = 0; i < count; ++i) {
        vertices_.push_back(vertex(pos[i], uv[i], col[i]));
        indices_.push_back(base + static_cast<uint32_t>(i));
    }
    b.indexCount += static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; i += 3) countPixels(pos + i, 3);
}

void SpriteBatch::end() {
    if (batches_.empty() || !gpu::hasContext()) return;
    // On first use or in a new context the buffers are made afresh, and zero capacities make the
    // code below size them again.
    if (!vao_ || generation_ != gpu::generation()) {
        vao_ = vbo_ = ibo_ = 0;
        vboCapacity_ = iboCapacity_ = 0;
        generation_ = gpu::generation();
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The vertex array records both the layout and the index buffer, so it must be bound
        // before either is set.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        gpu::setVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    }
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array, so it is bound again for the
    // upload.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t vbytes = vertices_.size() * sizeof(gpu::Vertex);
    size_t ibytes = indices_.size() * sizeof(uint32_t);
    // Grow geometrically; otherwise respecify the store so the driver need not wait on last frame's draws.
    if (vbytes > vboCapacity_) vboCapacity_ = std::max(vbytes, vboCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), vertices_.data());
    if (ibytes > iboCapacity_) iboCapacity_ = std::max(ibytes, iboCapacity_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices_.data());

    Graphics::bindTarget(target_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // Matches the scissor test just turned off, so GL is touched only when the box changes between
    // batches.
    int scissor = -1;
    for (const Batch& b : batches_) {
        if (b.scissor != scissor) {
            scissor = b.scissor;
            if (scissor < 0) {
                glDisable(GL_SCISSOR_TEST);
            } else {
                const ScissorBox& box = scissors_[static_cast<size_t>(scissor)];
                glEnable(GL_SCISSOR_TEST);
                glScissor(box.x, box.y, box.width, box.height);
            }
        }
        Shader* shader = b.material->shader();
        int passes = shader ? shader->passCount() : 0;
        // Each pass draws the whole batch before the next pass starts; a pass whose apply()
        // returns false is skipped.
        for (int p = 0; p < passes; ++p) {
            if (!b.material->apply(p, matrices_[static_cast<size_t>(b.matrix)].data(), b.texture)) continue;
            gpu::applyBlend(shader->passBlend(p), BlendMode::Alpha);
            // With an index buffer bound, the last argument is a byte offset: firstIndex 6 becomes
            // 24.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(b.firstIndex) * sizeof(uint32_t)));
            gpu::stats().drawCalls++;
        }
    }
    gpu::stats().vertices += static_cast<int>(vertices_.size());
    glDisable(GL_SCISSOR_TEST);
    // Unbound so that a later index buffer binding elsewhere does not change this vertex array.
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine
