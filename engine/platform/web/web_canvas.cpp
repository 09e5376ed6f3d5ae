#include "engine/platform/web/web_canvas.hpp"

#include <emscripten.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/open_url.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/gpu.hpp"

namespace engine {
namespace {

// JavaScript, which clang-format does not know.
// clang-format off

// The canvas's top-left corner in the page's client coordinates, for events that arrive on the
// window (a mouse released outside the canvas).
EM_JS(void, story_canvas_origin, (const char* selector, double* x, double* y), {
    var canvas = document.querySelector(UTF8ToString(selector));
    var r = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0};
    HEAPF64[x >> 3] = r.left;
    HEAPF64[y >> 3] = r.top;
});

// A new tab for the address (the engine hands on only https addresses it accepts). The new page
// gets no handle on this one. A browser that blocks a tab opened outside a touch gets it at the
// reader's next touch, click or key instead; 1 when it opened now.
EM_JS(int, story_open_in_new_tab, (const char* address), {
    var openTab = function(url) {
        var tab = window.open(url, "_blank");
        if (tab) {
            try {
                tab.opener = null;
            } catch (e) {
            }
        }
        return !!tab;
    };
    var url = UTF8ToString(address);
    if (openTab(url)) return 1;
    if (!Module.storyLinkAtNextTouch) {
        var openPending = function() {
            var pending = Module.storyPendingLink;
            Module.storyPendingLink = null;
            if (pending) openTab(pending);
        };
        ["touchend", "click", "keydown"].forEach(function(type) {
            document.addEventListener(type, openPending, {capture: true});
        });
        Module.storyLinkAtNextTouch = true;
    }
    Module.storyPendingLink = url;
    return 0;
});

// clang-format on

double nowSeconds() { return emscripten_get_now() / 1000.0; }

}  // namespace

WebCanvas::WebCanvas(std::string selector) : selector_(std::move(selector)) {
    const char* target = selector_.c_str();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;  // an opaque page: nothing behind the story shows through
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    attrs.enableExtensionsByDefault = EM_TRUE;
    context_ = emscripten_webgl_create_context(target, &attrs);
    if (context_ <= 0) {
        error_ = "this browser gives no WebGL 2 context";
        context_ = 0;
        return;
    }
    if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
        error_ = "cannot make the WebGL 2 context current";
        emscripten_webgl_destroy_context(context_);
        context_ = 0;
        return;
    }
    updateSize(nullptr);
    gpu::contextCreated(gpu::Surface::Window);

    // Every handler answers true, so the browser does not scroll or zoom the page, and a touch
    // is not made into mouse events as well.
    emscripten_set_touchstart_callback(target, this, EM_TRUE, &WebCanvas::onTouch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, &WebCanvas::onTouch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, &WebCanvas::onTouch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, &WebCanvas::onTouch);
    emscripten_set_mousedown_callback(target, this, EM_TRUE, &WebCanvas::onMouse);
    // Moves and the release are heard on the whole window, so a release outside the canvas ends
    // the press.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebCanvas::onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebCanvas::onMouse);
    emscripten_set_wheel_callback(target, this, EM_TRUE, &WebCanvas::onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebCanvas::onKey);
    emscripten_set_webglcontextlost_callback(target, this, EM_TRUE, &WebCanvas::onContextLost);
    emscripten_set_webglcontextrestored_callback(target, this, EM_TRUE, &WebCanvas::onContextRestored);

    setUrlOpener([](const std::string& url) { return story_open_in_new_tab(url.c_str()) == 1; });
}

WebCanvas::~WebCanvas() {
    if (!context_) return;
    setUrlOpener({});
    emscripten_html5_remove_all_event_listeners();
    gpu::contextDestroying();
    emscripten_webgl_destroy_context(context_);
}

void WebCanvas::updateSize(PlatformEvents* events) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
    cssWidth_ = cssW > 0 ? cssW : 1;
    cssHeight_ = cssH > 0 ? cssH : 1;
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0)) ratio = 1;
    int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio)));
    if (w == width_ && h == height_) return;
    emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    width_ = w;
    height_ = h;
    Screen::setSize(w, h);
    if (events) events->onResize(w, h);
}

Vec2 WebCanvas::toPixels(Vec2 css) const {
    return {css.x * static_cast<float>(width_ / cssWidth_), css.y * static_cast<float>(height_ / cssHeight_)};
}

bool WebCanvas::pollEvents(PlatformEvents& events) {
    // The page's size and the pixel ratio (a zoom, a phone turned) change without telling every
    // browser's resize event; asking each frame costs little.
    updateSize(&events);
    std::vector<Queued> batch;
    batch.swap(queued_);
    for (const Queued& q : batch) {
        if (quit_) break;
        switch (q.kind) {
            case Queued::Down:
                events.onPointerDown(toPixels(q.point));
                break;
            case Queued::Move:
                events.onPointerMove(toPixels(q.point));
                break;
            case Queued::Up:
                events.onPointerUp(toPixels(q.point));
                break;
            case Queued::Scroll:
                events.onScroll(q.point.x, q.point.y);
                break;
            case Queued::Back:
                events.onBack();
                break;
        }
    }
    return !quit_;
}

EM_BOOL WebCanvas::onTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* c = static_cast<WebCanvas*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vec2 p{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (c->pointer_ != Pointer::None) continue;
            c->pointer_ = Pointer::Finger;
            c->finger_ = t.identifier;
            c->queued_.push_back({Queued::Down, p});
        } else if (c->pointer_ == Pointer::Finger && t.identifier == c->finger_) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                c->queued_.push_back({Queued::Move, p});
            } else {  // the end, or a cancel (the browser took the touch): the press ends there
                c->pointer_ = Pointer::None;
                c->queued_.push_back({Queued::Up, p});
            }
        }
    }
    return EM_TRUE;
}

EM_BOOL WebCanvas::onMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* c = static_cast<WebCanvas*>(self);
    double left = 0, top = 0;
    story_canvas_origin(c->selector_.c_str(), &left, &top);
    Vec2 p{static_cast<float>(e->clientX - left), static_cast<float>(e->clientY - top)};
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0 || c->pointer_ != Pointer::None) return EM_TRUE;
            c->pointer_ = Pointer::Mouse;
            c->queued_.push_back({Queued::Down, p});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (c->pointer_ == Pointer::Mouse) c->queued_.push_back({Queued::Move, p});
            // Over the rest of the page the mouse is the page's own.
            return c->pointer_ == Pointer::Mouse;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || c->pointer_ != Pointer::Mouse) return EM_FALSE;
            c->pointer_ = Pointer::None;
            c->queued_.push_back({Queued::Up, p});
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

EM_BOOL WebCanvas::onWheel(int, const EmscriptenWheelEvent* e, void* self) {
    auto* c = static_cast<WebCanvas*>(self);
    // In notches: browsers give pixels (about 100 a notch), lines (3 a notch) or pages. The web's
    // deltaY grows downwards, towards the reader; the engine's dy > 0 is away from them.
    double perNotch = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    float dx = static_cast<float>(e->deltaX / perNotch), dy = static_cast<float>(-e->deltaY / perNotch);
    if (dx != 0 || dy != 0) c->queued_.push_back({Queued::Scroll, {dx, dy}});
    return EM_TRUE;
}

EM_BOOL WebCanvas::onKey(int, const EmscriptenKeyboardEvent* e, void* self) {
    // Only Escape is the story's; every other key stays the browser's (reload, zoom, tabs).
    if (std::strcmp(e->key, "Escape") != 0) return EM_FALSE;
    if (!e->repeat) static_cast<WebCanvas*>(self)->queued_.push_back({Queued::Back, {}});
    return EM_TRUE;
}

EM_BOOL WebCanvas::onContextLost(int, const void*, void* self) {
    // Every GL object went with the context. The render layer lets go of them now (deleting on a
    // lost context does nothing) and draws nothing until the context is back; answering true asks
    // the browser to give it back when it can.
    static_cast<WebCanvas*>(self)->contextLost_ = true;
    gpu::contextDestroying();
    return EM_TRUE;
}

EM_BOOL WebCanvas::onContextRestored(int, const void*, void* self) {
    auto* c = static_cast<WebCanvas*>(self);
    c->contextLost_ = false;
    // The render layer makes its GL objects again as it draws.
    emscripten_webgl_make_context_current(c->context_);
    gpu::contextCreated(gpu::Surface::Window);
    return EM_TRUE;
}

namespace {

struct FrameLoop {
    WebCanvas* canvas;
    PlatformEvents* events;
    const FrameClock* clock;
    std::function<void(double)> frame;
    std::function<void()> afterFirstFrame;
    double last = -1, deadline = -1;
};

void runOneFrame(void* arg) {
    auto* loop = static_cast<FrameLoop*>(arg);
    const int fps = loop->clock->targetFrameRate();
    const double period = 1.0 / (fps > 0 ? fps : 60);
    const double t = nowSeconds();
    if (loop->deadline >= 0) {
        // Animation frames come at the display's rate (60, 90, 120 a second) and a little early
        // or late; a frame runs on the first one within a quarter of a frame of its time.
        if (t < loop->deadline - period / 4) return;
        loop->deadline = t > loop->deadline + period ? t + period : loop->deadline + period;
    } else {
        loop->last = t - period;
        loop->deadline = t + period;
    }
    double seconds = std::min(t - loop->last, 0.25);
    loop->last = t;
    if (!loop->canvas->pollEvents(*loop->events)) {
        emscripten_cancel_main_loop();
        return;
    }
    loop->frame(seconds);
    loop->canvas->present();
    if (loop->afterFirstFrame) {
        auto once = std::move(loop->afterFirstFrame);
        loop->afterFirstFrame = nullptr;
        once();
    }
}

}  // namespace

void runWebFrameLoop(WebCanvas& canvas, PlatformEvents& events, const FrameClock& clock,
                     std::function<void(double seconds)> frame, std::function<void()> afterFirstFrame) {
    // Lives as long as the page: the browser calls it back after this returns.
    static std::unique_ptr<FrameLoop> loop;
    loop.reset(new FrameLoop{&canvas, &events, &clock, std::move(frame), std::move(afterFirstFrame)});
    emscripten_set_main_loop_arg(&runOneFrame, loop.get(), 0, EM_FALSE);
}

}  // namespace engine
