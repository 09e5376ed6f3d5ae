// The headless backend: a GLES 3.0 context without a display, through SDL's
// offscreen video driver (Mesa's EGL gives it, llvmpipe renders on the CPU).
// The screen is a framebuffer of the Screen size that the render layer keeps,
// so resize() is free and screenshots read exactly what was drawn. There are
// no input events: headless runs script their input.
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "engine/platform/platform.hpp"

namespace engine {

class OffscreenContext : public Platform {
public:
    OffscreenContext(int width = 540, int height = 960);
    ~OffscreenContext() override;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    /// False when no context could be made; error() says why.
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

    /// Sets the Screen size (and so the size of what is drawn).
    void resize(int width, int height);

    bool pollEvents(PlatformEvents& events) override;
    void present() override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isHeadless() const override { return true; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
    std::string error_;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
