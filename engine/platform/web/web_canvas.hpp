// The browser backend: a WebGL 2 context on the page's <canvas id="canvas"> (the same GLSL ES 3.00
// shaders as GLES 3.0), html5 touch, mouse and wheel input, and frames paced by the browser's
// animation frames. The canvas fills the page (the shell's CSS); its drawing buffer follows the
// canvas's CSS size times the device pixel ratio, checked every frame, so the Screen size is
// always the pixels shown. Links open in a new tab. Construction fails softly: check ok().
//   WebCanvas canvas;
//   runWebFrameLoop(canvas, events, world.clock(), [&](double dt) { world.step(dt); });
#pragma once

#include <emscripten/html5.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/platform.hpp"

namespace engine {

class WebCanvas : public Platform {
public:
    /// `selector` is the canvas's CSS selector.
    explicit WebCanvas(std::string selector = "#canvas");
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    bool ok() const { return context_ > 0; }
    const std::string& error() const { return error_; }

    bool pollEvents(PlatformEvents& events) override;
    void present() override {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isHeadless() const override { return false; }

private:
    struct Queued {
        enum Kind { Down, Move, Up, Scroll, Back } kind;
        Vec2 point;  // CSS pixels from the canvas's top-left; the scroll's notches
    };
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL onWheel(int type, const EmscriptenWheelEvent* e, void* self);
    static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* self);
    static EM_BOOL onContextLost(int type, const void* reserved, void* self);
    static EM_BOOL onContextRestored(int type, const void* reserved, void* self);
    void updateSize(PlatformEvents* events);
    Vec2 toPixels(Vec2 css) const;

    std::string selector_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    std::string error_;
    int width_ = 0, height_ = 0;
    double cssWidth_ = 1, cssHeight_ = 1;
    std::vector<Queued> queued_;
    // One pointer at a time: the mouse, or the first finger down.
    enum class Pointer { None, Mouse, Finger } pointer_ = Pointer::None;
    long finger_ = 0;
    bool contextLost_ = false;
};

/// Runs frames on the browser's animation frames until quit, at most clock.targetFrameRate() a
/// second: events, then frame(real seconds since the last frame, at most a quarter of a second, so
/// a tab that was hidden goes on where it stopped), then present. Returns at once; the page keeps
/// calling it. `afterFirstFrame` runs once, when the first frame has been drawn.
void runWebFrameLoop(WebCanvas& canvas, PlatformEvents& events, const FrameClock& clock,
                     std::function<void(double seconds)> frame, std::function<void()> afterFirstFrame = {});

}  // namespace engine
