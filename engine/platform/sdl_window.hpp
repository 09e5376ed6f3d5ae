// The windowed backend: an SDL2 window with a GLES 3.0 context, touch and
// mouse input. 540 x 960 by default, or any size, fullscreen on the desktop
// resolution, resizable; the drawable size (in pixels, so high-DPI screens
// count fully) is the Screen size. Construction fails softly: check ok().
// The buffer swap waits for the display (vsync) unless told not to; with
// SDL's offscreen video driver the window is an offscreen surface of its size
// that presents nowhere (benchmarks measuring the whole frame use that).
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "engine/platform/platform.hpp"

namespace engine {

struct WindowOptions {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    std::string title = "story";
    /// Off: swaps do not wait for the display, so nothing paces the frames but the frame loop.
    bool vsync = true;
    /// On: the drawable has an alpha channel (RGBA8); off it may have none (RGB8).
    bool alpha = false;
};

class SdlWindow : public Platform {
public:
    explicit SdlWindow(const WindowOptions& options = {});
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// False when no window or context could be made; error() says why.
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

    bool pollEvents(PlatformEvents& events) override;
    void present() override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isHeadless() const override { return false; }

private:
    void updateDrawableSize(PlatformEvents* events);
    Vec2 windowToPixels(int x, int y) const;
    Vec2 fingerToPixels(float x, float y) const;
    void handle(const SDL_Event& e, PlatformEvents& events);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
    std::string error_;
    int width_ = 0, height_ = 0;
    int windowW_ = 1, windowH_ = 1;  // in the window system's points
    // One pointer at a time: the mouse, or the first finger down.
    enum class Pointer { None, Mouse, Finger } pointer_ = Pointer::None;
    SDL_FingerID finger_ = 0;
};

}  // namespace engine
