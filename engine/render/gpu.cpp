/*
 * Keeps the render layer's view of the GL context in one shared State. contextCreated opens a
 * context's lifetime and contextDestroying ends it; the generation moves at both, so names stored
 * with an older number can be recognised as stale. For an offscreen surface, screenFramebuffer
 * builds the screen on first use and rebuilds it when the Screen size changes. Counters gather in
 * stats until finishFrameStats moves them to last.
 */
#include "engine/render/gpu.hpp"

#include <vector>

#include "engine/core/screen.hpp"
#include "engine/render/gl.hpp"

namespace engine::gpu {
namespace {

struct State {
    bool live = false;
    Surface surface = Surface::Window;
    uint32_t generation = 0;
    std::string renderer, version;
    std::vector<void (*)()> releaseHooks;
    // The offscreen screen: a colour renderbuffer of the Screen size.
    GLuint screenFbo = 0;
    GLuint screenColor = 0;
    int screenW = 0, screenH = 0;
    FrameStats stats, last;
    uint64_t frameSerial = 1;
};

// Outlives every object: textures still in the object table at exit ask it about their names.
State& state() {
    static auto* s = new State;
    return *s;
}

// Zeroing the names makes a second call harmless and the next screenFramebuffer build a new
// target.
void freeScreenTarget() {
    State& s = state();
    if (s.screenFbo) glDeleteFramebuffers(1, &s.screenFbo);
    if (s.screenColor) glDeleteRenderbuffers(1, &s.screenColor);
    s.screenFbo = s.screenColor = 0;
    s.screenW = s.screenH = 0;
}

}  // namespace

void contextCreated(Surface surface) {
    State& s = state();
    s.live = true;
    s.surface = surface;
    ++s.generation;
    const GLubyte* name = glGetString(GL_RENDERER);
    // glGetString can return null, and a std::string must not be built from that.
    s.renderer = name ? reinterpret_cast<const char*>(name) : "";
    const GLubyte* version = glGetString(GL_VERSION);
    s.version = version ? reinterpret_cast<const char*>(version) : "";
}

// Hooks run while live is still true and the context current, so they can delete their GL objects.
// A repeated call returns early.
void contextDestroying() {
    State& s = state();
    if (!s.live) return;
    for (auto hook : s.releaseHooks) hook();
    freeScreenTarget();
    s.live = false;
    ++s.generation;
    s.renderer.clear();
    s.version.clear();
}

bool hasContext() { return state().live; }
Surface surface() { return state().surface; }
uint32_t generation() { return state().generation; }
const std::string& rendererName() { return state().renderer; }
const std::string& versionName() { return state().version; }

// Building the target leaves it bound in place of the caller's framebuffer; reusing an existing
// one changes no binding.
unsigned screenFramebuffer() {
    State& s = state();
    if (!s.live || s.surface == Surface::Window) return 0;
    if (s.screenFbo && s.screenW == Screen::width() && s.screenH == Screen::height()) return s.screenFbo;
    freeScreenTarget();
    s.screenW = Screen::width();
    s.screenH = Screen::height();
    glGenRenderbuffers(1, &s.screenColor);
    glBindRenderbuffer(GL_RENDERBUFFER, s.screenColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.screenW, s.screenH);
    glGenFramebuffers(1, &s.screenFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.screenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.screenColor);
    // New renderbuffer storage has undefined contents, so the screen starts as opaque black.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return s.screenFbo;
}

void bindScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, screenFramebuffer());
    glViewport(0, 0, Screen::width(), Screen::height());
}

void finish() {
    if (state().live) glFinish();
}

void addReleaseHook(void (*hook)()) { state().releaseHooks.push_back(hook); }

FrameStats& stats() { return state().stats; }
const FrameStats& lastFrameStats() { return state().last; }
void finishFrameStats() {
    State& s = state();
    s.last = s.stats;
    s.stats = {};
    ++s.frameSerial;
}

uint64_t frameSerial() { return state().frameSerial; }

}  // namespace engine::gpu
