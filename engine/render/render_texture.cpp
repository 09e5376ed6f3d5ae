/*
 * Makes textures that can be drawn into and lends them out for a frame at a time. The GL texture
 * and framebuffer are made together on the first request for either name, and again once the old
 * name is no longer current. The pool looks for a free entry of exactly the same size and filter
 * or adds one; releasing only marks it free. endFrame takes back what is still out, moves the
 * frame counter on and destroys idle entries, so ages are counted in calls to it.
 */
#include "engine/render/render_texture.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_counts.hpp"

namespace engine {
namespace {

struct PoolEntry {
    Ref<RenderTexture> target;
    int width, height;
    FilterMode filter;
    bool inUse;
    long lastUsedFrame;
};

// Targets not borrowed for this many frames are freed (a resize leaves old sizes behind).
constexpr long kIdleFramesBeforeFree = 60;

struct Pool {
    std::vector<PoolEntry> entries;
    long frame = 0;
    int created = 0;
    int leakedLastFrame = 0;
    bool hooked = false;
};

Pool& pool() {
    static auto* p = new Pool;  // outlives the object table's last frees
    return *p;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height, FilterMode filter) {
    setSize(std::max(width, 1), std::max(height, 1));
    setFilter(filter);
    detail::countRenderTargets(1);
}

RenderTexture::~RenderTexture() {
    // A name from a context that is gone is left alone: in a new context the same number may
    // belong to another framebuffer.
    if (fbo_ && nameIsCurrent()) glDeleteFramebuffers(1, &fbo_);
    detail::countRenderTargets(-1);
}

void RenderTexture::create() {
    glGenTextures(1, &name_);
    generation_ = gpu::generation();
    glBindTexture(GL_TEXTURE_2D, name_);
    applyFilter(false);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width(), height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    countGlBytes(static_cast<size_t>(width()) * static_cast<size_t>(height()) * 4);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, "render texture %dx%d: framebuffer incomplete\n", width(), height());
}

unsigned RenderTexture::glName() {
    if (!gpu::hasContext()) return 0;
    if (!nameIsCurrent()) {
        // Old names are dropped without deleting, and the held bytes go to 0 before create()
        // counts the new storage.
        name_ = fbo_ = 0;
        countGlBytes(0);
        create();
    }
    return name_;
}

unsigned RenderTexture::framebuffer() {
    // Called for its side effect: it makes the framebuffer along with the texture.
    glName();
    return fbo_;
}

namespace {

Pool& hookedPool() {
    Pool& p = pool();
    // The hook is added once, however often the pool is asked for.
    if (!p.hooked) {
        gpu::addReleaseHook(RenderTexture::clearPool);
        p.hooked = true;
    }
    return p;
}

RenderTexture* addEntry(Pool& p, int width, int height, FilterMode filter, bool inUse) {
    auto* t = makeObject<RenderTexture>(width, height, filter);
    p.entries.push_back({t, width, height, filter, inUse, p.frame});
    ++p.created;
    return t;
}

}  // namespace

RenderTexture* RenderTexture::getTemporary(int width, int height, FilterMode filter) {
    Pool& p = hookedPool();
    // Clamped before the search because entries store the clamped numbers: a 0 x 0 request finds
    // the 1 x 1 target made for an earlier one.
    width = std::max(width, 1);
    height = std::max(height, 1);
    for (auto& e : p.entries)
        if (!e.inUse && e.width == width && e.height == height && e.filter == filter && e.target) {
            e.inUse = true;
            e.lastUsedFrame = p.frame;
            return e.target.get();
        }
    return addEntry(p, width, height, filter, true);
}

void RenderTexture::reserveTemporaries(int width, int height, int count, FilterMode filter) {
    if (!gpu::hasContext()) return;
    Pool& p = hookedPool();
    width = std::max(width, 1);
    height = std::max(height, 1);
    int have = 0;
    for (auto& e : p.entries)
        if (e.width == width && e.height == height && e.filter == filter && e.target) {
            // Borrowed targets count too; with a count of 3 and two found, one is added below.
            e.lastUsedFrame = p.frame;
            ++have;
        }
    for (; have < count; ++have) Graphics::clear(addEntry(p, width, height, filter, false), Color::clear());
}

void RenderTexture::releaseTemporary(RenderTexture* target) {
    if (!target) return;
    // The entry must be in use, so giving a target back twice in a row changes nothing the second
    // time.
    for (auto& e : pool().entries)
        if (e.inUse && e.target.get() == target) {
            e.inUse = false;
            return;
        }
}

void RenderTexture::endFrame(bool keepIdle) {
    Pool& p = pool();
    int leaked = 0;
    for (auto& e : p.entries)
        if (e.inUse) {
            ++leaked;
            e.inUse = false;
        }
    if (leaked)
        std::fprintf(stderr, "render texture pool: %d temporary target(s) not released this frame\n", leaked);
    p.leakedLastFrame = leaked;
    const long idleFrames = keepIdle ? kIdleFramesBeforeFree : 0;
    ++p.frame;
    // With keepIdle on, a target last borrowed in frame 100 goes at the end of frame 160: the
    // counter is then 161 and the difference 61.
    auto idle = [&](PoolEntry& e) { return !e.target || p.frame - e.lastUsedFrame > idleFrames; };
    // Destroyed while the entries still name their targets; the same test then picks those entries
    // for erasing.
    for (auto& e : p.entries)
        if (idle(e)) destroyNow(e.target.get());
    p.entries.erase(std::remove_if(p.entries.begin(), p.entries.end(), idle), p.entries.end());
}

RenderTexture::PoolStats RenderTexture::poolStats() {
    Pool& p = pool();
    PoolStats s;
    s.created = p.created;
    s.leakedLastFrame = p.leakedLastFrame;
    for (auto& e : p.entries) (e.inUse ? s.inUse : s.pooled)++;
    return s;
}

void RenderTexture::clearPool() {
    Pool& p = pool();
    for (auto& e : p.entries) destroyNow(e.target.get());
    p.entries.clear();
}

}  // namespace engine
