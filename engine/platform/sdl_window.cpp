/*
 * Opens a window with a GLES context and turns SDL's events into PlatformEvents calls. Mouse and
 * touch share a single pointer: whichever presses first owns it until its own release, and the
 * other's presses, moves and releases are dropped meanwhile. Positions are scaled to drawable
 * pixels with the sizes updateDrawableSize() last stored, the same ones it gives to Screen.
 * Construction stops at the first failure with error_ set, and the destructor tears down whichever
 * of context, window and video exist.
 */
#include "engine/platform/sdl_window.hpp"

#include "engine/core/open_url.hpp"
#include "engine/core/screen.hpp"
#include "engine/platform/sdl_gl.hpp"
#include "engine/render/gpu.hpp"

namespace engine {

SdlWindow::SdlWindow(const WindowOptions& options) {
    using namespace platform_detail;
    // Touch and mouse are told apart here, so neither may be made up from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!startVideo(nullptr, error_)) return;
    videoStarted_ = true;
    requestGles3(options.alpha);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width > 0 ? options.width : 540,
                               options.height > 0 ? options.height : 960, flags);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    context_ = createContext(window_, error_);
    if (!context_) return;
    // Vsync where the driver has it (late frames tear rather than wait a whole one, where it can);
    // the frame loop paces either way.
    if (!options.vsync)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    // There is no event handler to tell during construction, so the first size goes to Screen
    // alone, before the render layer hears of the context.
    updateDrawableSize(nullptr);
    gpu::contextCreated(gpu::Surface::Window);
    // Links open in the desktop's browser (SDL starts its opener without a shell).
    setUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
}

SdlWindow::~SdlWindow() {
    setUrlOpener({});
    // Taken down in the reverse order of creation: the context before its window, and SDL's video
    // last.
    if (context_) {
        gpu::contextDestroying();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) platform_detail::stopVideo();
}

void SdlWindow::updateDrawableSize(PlatformEvents* events) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Kept with the drawable size, so both sides of the point-to-pixel ratio change together.
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    // SDL can report one resize with two window events; the second finds the size unchanged and
    // ends here, so onResize runs once.
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    Screen::setSize(w, h);
    if (events) events->onResize(w, h);
}

// Mouse positions come in window points, which a high-density display maps to more pixels: in a
// window 540 points wide with a 1080-pixel drawable, x = 100 becomes 200. A width or height of 0
// divides by 1 instead.
Vec2 SdlWindow::windowToPixels(int x, int y) const {
    int ww = windowW_, wh = windowH_;
    return {static_cast<float>(x) * static_cast<float>(width_) / static_cast<float>(ww > 0 ? ww : 1),
            static_cast<float>(y) * static_cast<float>(height_) / static_cast<float>(wh > 0 ? wh : 1)};
}

// SDL gives finger positions as fractions of the window, so x = 0.5 on a 1080-pixel drawable is
// 540.
Vec2 SdlWindow::fingerToPixels(float x, float y) const {
    return {x * static_cast<float>(width_), y * static_cast<float>(height_)};
}

// Stops at a quit, whether from SDL or from a handler calling requestQuit(), and leaves later
// events in SDL's queue.
bool SdlWindow::pollEvents(PlatformEvents& events) {
    SDL_Event e;
    while (!quit_ && SDL_PollEvent(&e)) handle(e, events);
    return !quit_;
}

void SdlWindow::handle(const SDL_Event& e, PlatformEvents& events) {
    switch (e.type) {
        case SDL_QUIT:
            // Set before the call, so the handler already sees quitRequested() as true.
            quit_ = true;
            events.onQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                updateDrawableSize(&events);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (pointer_ != Pointer::None) break;
            pointer_ = Pointer::Mouse;
            SDL_CaptureMouse(SDL_TRUE);  // so a release outside the window still arrives
            events.onPointerDown(windowToPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only while the mouse holds the pointer, so hovering without a press
            // reports nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || pointer_ != Pointer::Mouse) break;
            events.onPointerMove(windowToPixels(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (pointer_ != Pointer::Mouse) break;
            pointer_ = Pointer::None;
            SDL_CaptureMouse(SDL_FALSE);
            events.onPointerUp(windowToPixels(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
            if (pointer_ != Pointer::None) break;
            pointer_ = Pointer::Finger;
            // Remembered so that a second finger's moves and lift, which carry another id, cannot
            // move or end this press.
            finger_ = e.tfinger.fingerId;
            events.onPointerDown(fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (pointer_ != Pointer::Finger || e.tfinger.fingerId != finger_) break;
            events.onPointerMove(fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (pointer_ != Pointer::Finger || e.tfinger.fingerId != finger_) break;
            pointer_ = Pointer::None;
            events.onPointerUp(fingerToPixels(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
            // A held key sends repeats; skipping them gives one onBack, or one switch of the
            // screen mode, per press.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) events.onBack();
            // F11 switches between the window and the whole screen; the size change follows.
            if (e.key.keysym.sym == SDLK_F11 && window_) {
                // The desktop flag includes the plain fullscreen bit, so the test is true in
                // either fullscreen mode.
                bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            break;
        case SDL_MOUSEWHEEL: {
            // The precise values keep the fractions of a notch that touchpads send.
            float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
            // With flipped (natural) scrolling SDL reports both signs reversed; negating them
            // keeps dy > 0 meaning away from the user.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            if (dx != 0 || dy != 0) events.onScroll(dx, dy);
            break;
        }
        default:
            break;
    }
}

void SdlWindow::present() {
    // Does nothing when construction ended without a window or a context.
    if (window_ && context_) SDL_GL_SwapWindow(window_);
}

}  // namespace engine
