#include "engine/platform/offscreen_context.hpp"

#include "engine/core/screen.hpp"
#include "engine/platform/sdl_gl.hpp"
#include "engine/render/gpu.hpp"

namespace engine {

OffscreenContext::OffscreenContext(int width, int height) {
    using namespace platform_detail;
    // Nobody polls an offscreen context for a quit event: SIGINT and SIGTERM stay with the program
    // (SDL would otherwise turn them into an event and swallow them).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool started = startVideo("offscreen", error_);
    SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    if (!started) return;
    videoStarted_ = true;
    requestGles3();
    // The window's own surface is never drawn to (the screen is a framebuffer), so keep it tiny.
    window_ = SDL_CreateWindow("story", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        error_ = std::string("cannot make an offscreen surface: ") + SDL_GetError();
        return;
    }
    context_ = createContext(window_, error_);
    if (!context_) return;
    gpu::contextCreated(gpu::Surface::Offscreen);
    resize(width, height);
}

OffscreenContext::~OffscreenContext() {
    if (context_) {
        gpu::contextDestroying();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) platform_detail::stopVideo();
}

void OffscreenContext::resize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    Screen::setSize(width_, height_);
}

bool OffscreenContext::pollEvents(PlatformEvents& events) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_QUIT && !quit_) {
            quit_ = true;
            events.onQuit();
        }
    return !quit_;
}

void OffscreenContext::present() {}

}  // namespace engine
