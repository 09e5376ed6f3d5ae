// Render textures: textures that can be drawn into (a framebuffer with an
// RGBA8 colour texture), and the pool of temporary ones that cameras and
// effects borrow within a frame:
//   RenderTexture* t = RenderTexture::getTemporary(w, h);
//   ... Graphics::blit(source, t, material); ...
//   RenderTexture::releaseTemporary(t);
// The pool keys targets by size and filter and hands the same ones back
// frame after frame. A temporary still out at the end of the frame is a
// fault: it is reported on stderr, counted and taken back. A scene whose
// first frame must not stop to make its targets reserves them beforehand:
//   RenderTexture::reserveTemporaries(w, h, 2);
#pragma once

#include "engine/render/texture.hpp"

namespace engine {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, FilterMode filter = FilterMode::Linear);
    ~RenderTexture() override;

    unsigned glName() override;
    /// The framebuffer to draw into; 0 without a context. Render layer only.
    unsigned framebuffer();

    /// Borrows a target of this size and filter for the rest of the frame.
    static RenderTexture* getTemporary(int width, int height, FilterMode filter = FilterMode::Linear);
    /// Gives a borrowed target back; anything else is ignored.
    static void releaseTemporary(RenderTexture* target);
    /// Makes the pool hold at least `count` targets of this size and filter, made on the GL now
    /// (cleared to transparent), so the frames that borrow them do not stop to make them. Needs a
    /// context. Reserved targets count as used now: like any other they go after 60 frames unused.
    static void reserveTemporaries(int width, int height, int count, FilterMode filter = FilterMode::Linear);

    /// Pool bookkeeping, run by the renderer at the end of every frame. With `keepIdle` off (a run
    /// that draws only now and then, whose drawn frames may lie far apart) the frame also frees
    /// every pooled target it did not borrow, as it hands back the pictures it did not draw.
    static void endFrame(bool keepIdle = true);
    struct PoolStats {
        int created = 0;          // targets made since the start
        int inUse = 0;            // borrowed right now
        int pooled = 0;           // kept for reuse
        int leakedLastFrame = 0;  // borrowed and not given back in the last frame
    };
    static PoolStats poolStats();
    /// Frees every pooled target (borrowed ones too); used when the context goes.
    static void clearPool();

private:
    void create();
    unsigned fbo_ = 0;
};

}  // namespace engine
