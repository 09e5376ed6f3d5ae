#include "engine/render/camera.hpp"

#include <algorithm>

#include "engine/core/screen.hpp"
#include "engine/core/world.hpp"
#include "engine/render/canvas_renderer.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/system_info.hpp"

namespace engine {
namespace {

// Enabled cameras, in the order they were enabled.
std::vector<Camera*>& enabledCameras() {
    static auto* v = new std::vector<Camera*>;  // outlives components freed at exit
    return *v;
}

}  // namespace

void Camera::awake() { world().service<RenderService>(); }

void Camera::onEnable() { enabledCameras().push_back(this); }

void Camera::onDisable() {
    auto& v = enabledCameras();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

Camera* Camera::main() { return World::exists() ? main(World::current()) : nullptr; }

Camera* Camera::main(const World& world) {
    for (Camera* c : enabledCameras())
        if (c->isMain && &c->world() == &world && !c->isDestroying()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    return World::exists() ? allCameras(World::current()) : std::vector<Camera*>{};
}

std::vector<Camera*> Camera::allCameras(const World& world) {
    std::vector<Camera*> out;
    for (Camera* c : enabledCameras())
        if (&c->world() == &world && !c->isDestroying()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

float Camera::aspect() const { return Screen::aspect(); }
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

void Camera::render(const std::vector<Canvas*>& canvases) {
    if (!gpu::hasContext()) return;
    gpu::stats().cameras++;
    Color clearColor = clearBackground ? background : Color::clear();
    if (!SystemInfo::supportsImageEffects()) {
        // No offscreen work on such a device: straight into the screen, no effects.
        if (clearBackground) Graphics::clear(nullptr, clearColor);
        CanvasRenderer::shared().draw(canvases, nullptr);
        return;
    }
    std::vector<Ref<CameraEffect>> effects = enabledEffects();
    if (effects.empty() && clearBackground) {
        // Nothing to do to the picture: drawing it into a target only to copy it to the screen
        // would cost a full-screen pass every frame.
        Graphics::clear(nullptr, clearColor);
        CanvasRenderer::shared().draw(canvases, nullptr);
        return;
    }

    int w = pixelWidth(), h = pixelHeight();
    RenderTexture* source = RenderTexture::getTemporary(w, h);
    Graphics::clear(source, clearColor);
    CanvasRenderer::shared().draw(canvases, source);
    // A camera that does not clear composites its (premultiplied) picture over earlier cameras.
    Graphics::setScreenBlend(clearBackground ? BlendMode::Off : BlendMode::Premultiplied);
    if (effects.empty()) Graphics::blit(source, nullptr);
    for (size_t i = 0; i < effects.size(); ++i) {
        bool last = i + 1 == effects.size();
        RenderTexture* destination = last ? nullptr : RenderTexture::getTemporary(w, h);
        if (CameraEffect* e = effects[i].get())
            e->onRenderImage(*source, destination);
        else if (destination || last)
            Graphics::blit(source, destination);
        RenderTexture::releaseTemporary(source);
        source = destination;
    }
    if (source) RenderTexture::releaseTemporary(source);
    Graphics::setScreenBlend(BlendMode::Off);
}

std::vector<Ref<CameraEffect>> Camera::enabledEffects() const {
    std::vector<Ref<CameraEffect>> effects;
    for (CameraEffect* e : node()->getComponents<CameraEffect>())
        if (e->isActiveAndEnabled()) effects.emplace_back(e);
    return effects;
}

void Camera::skipFrame() {
    // The same effects, in the same order, as render() would run.
    if (!SystemInfo::supportsImageEffects()) return;
    for (auto& e : enabledEffects())
        if (CameraEffect* effect = e.get()) effect->onFrameNotDrawn();
}

void CameraEffect::onRenderImage(RenderTexture& source, RenderTexture* destination) {
    Graphics::blit(&source, destination);
}

}  // namespace engine
