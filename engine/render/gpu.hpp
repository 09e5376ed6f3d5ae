// The GL context as the render layer sees it: whether one is current, what
// "the screen" is, and the counters of the frame. The platform layer calls
// contextCreated() once its context is current and contextDestroying()
// before it goes; GL objects made in an older context are never touched.
// With an offscreen surface the screen is a framebuffer of the Screen size
// kept here, so headless runs can resize freely and read the frame back.
#pragma once

#include <cstdint>
#include <string>

namespace engine::gpu {

enum class Surface { Window, Offscreen };

void contextCreated(Surface surface);
/// Frees every GL object the render layer holds; call while the context is still current.
void contextDestroying();
bool hasContext();
/// What the context draws to (meaningful while there is one).
Surface surface();
/// Changes each time a context is made or lost; GL names are only valid within one.
uint32_t generation();
/// The GL renderer string ("llvmpipe (...)"), empty without a context.
const std::string& rendererName();
/// The GL version string ("OpenGL ES 3.2 Mesa ..."), empty without a context.
const std::string& versionName();

/// Binds the screen (the back buffer, or the offscreen screen target) with a viewport of the Screen size.
void bindScreen();
/// The framebuffer name of the screen at the Screen size (0 for a window).
unsigned screenFramebuffer();

/// Waits until the GL has carried out everything asked of it (benchmarks, and the end of a frame
/// drawn offscreen, where no buffer swap paces the frames).
void finish();

/// Hooks run from contextDestroying(), for the render layer's own caches.
void addReleaseHook(void (*hook)());

/// What a frame asked of the GL: where a software rasteriser spends its time.
struct FrameStats {
    int drawCalls = 0;
    int vertices = 0;
    int blits = 0;
    int cameras = 0;
    int screenClears = 0;  // clears of the screen itself
    int targetClears = 0;  // clears of render targets
    int textures = 0;      // textures read, each counted once a frame (pictures and targets)
    int mipmapped = 0;     // of those, the ones read through their mip levels
    /// Pixels the draws cover, each draw on its own (overdraw counts): every quad and triangle
    /// cut to its target and scissor box, every full-screen pass its target's size.
    int64_t pixels = 0;
};
FrameStats& stats();
/// Counts frames, drawn or not: it moves on at finishFrameStats().
uint64_t frameSerial();
/// The counters of the last finished frame.
const FrameStats& lastFrameStats();
void finishFrameStats();

}  // namespace engine::gpu
