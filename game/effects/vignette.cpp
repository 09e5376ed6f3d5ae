#include "game/effects/vignette.hpp"

#include "engine/core/screen.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_texture.hpp"

namespace story {
namespace {

float mainAspect() {
    if (engine::Camera* camera = engine::Camera::main()) return camera->aspect();
    int h = engine::Screen::height();
    return h > 0 ? static_cast<float>(engine::Screen::width()) / static_cast<float>(h) : 1.0f;
}

}  // namespace

void Vignette::onEnable() {
    // Without a shader there is nothing to draw with: the frame passes unchanged until an enable
    // that has one.
    if (!_material && _shader) _material = engine::Material::create(_shader.get());
    engine::Material* m = _material.get();
    if (!m) return;
    // At every enable: the screen may have changed shape while the vignette was off.
    m->setVector("_Aspect", {mainAspect(), 1, 0, 0});
    m->setFloat("_Falloff", _falloff);
    m->setFloat("_Dark", darkness);
}

void Vignette::set(float fall, float dark) {
    _falloff = fall;
    darkness = dark;
    if (engine::Material* m = _material.get()) {
        m->setFloat("_Falloff", fall);
        m->setFloat("_Dark", dark);
    }
}

// No disable step: the material lives as long as the component.
void Vignette::onDestroy() {
    if (engine::Material* m = _material.get()) engine::destroyNow(m);
    _material.reset();
}

void Vignette::onRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) {
    engine::Material* m = _material.get();
    engine::Graphics::blit(&source, destination, m, m ? 0 : -1);
}

}  // namespace story
