// The platform layer's interface: a GL surface with a GLES 3.0 context
// current on the story's thread, raw input events, and the frame loop.
// Backends, one file each: SdlWindow (a window, touch and mouse),
// OffscreenContext (no display: headless runs and tests), and in the web build
// WebCanvas (web/: a page's canvas with WebGL 2, whose frames the browser calls,
// through runWebFrameLoop). Events reach the app through PlatformEvents; the
// app wires them to the input layer. Screen::setSize follows the drawable size.
//   SdlWindow window(options);
//   runFrameLoop(window, handler, world.clock(), [&](double dt) { world.step(dt); });
#pragma once

#include <functional>

#include "engine/core/clock.hpp"
#include "engine/core/math.hpp"

namespace engine {

/// Raw input, in screen pixels (origin top-left, y down). Touch (first finger) and the left mouse
/// button both make pointer events; moves come only while the pointer is down.
class PlatformEvents {
public:
    virtual ~PlatformEvents() = default;
    virtual void onPointerDown(Vec2 /*screenPixels*/) {}
    virtual void onPointerMove(Vec2 /*screenPixels*/) {}
    virtual void onPointerUp(Vec2 /*screenPixels*/) {}
    /// Wheel or touchpad scroll in notches; dy > 0 is away from the user (up), dx > 0 right.
    virtual void onScroll(float /*dx*/, float /*dy*/) {}
    /// The back key: Escape on a desktop, a phone's back button.
    virtual void onBack() {}
    virtual void onQuit() {}
    /// The drawable size changed; Screen already has the new size.
    virtual void onResize(int /*width*/, int /*height*/) {}
};

class Platform {
public:
    virtual ~Platform() = default;
    /// Hands every pending event to `events`; false once the platform was asked to quit.
    virtual bool pollEvents(PlatformEvents& events) = 0;
    /// Shows what the frame drew (a buffer swap); nothing to do offscreen.
    virtual void present() = 0;
    /// Drawable size in pixels, the same as Screen's.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isHeadless() const = 0;
    /// Makes pollEvents return false from now on.
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

protected:
    bool quit_ = false;
};

/// Keeps frames from starting more often than a target rate.
class FramePacer {
public:
    /// Sleeps until the next frame is due at `fps`, then returns the real seconds since the last call.
    double wait(int fps);

private:
    double last_ = -1;
    double deadline_ = -1;
};

/// Runs frames until quit: events, then frame(real seconds since the last frame), then present,
/// paced at clock.targetFrameRate() (read every frame, so the story may change it).
void runFrameLoop(Platform& platform, PlatformEvents& events, const FrameClock& clock,
                  const std::function<void(double seconds)>& frame);

}  // namespace engine
