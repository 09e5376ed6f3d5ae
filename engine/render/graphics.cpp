/*
 * Runs full-screen passes over one shared quad and sets the GL state they need. A blit settles its
 * source and material and binds the target; then, for each pass, Material::apply binds program and
 * uniforms, applyBlend sets the blending and the quad is drawn. The quad and the default material
 * are made on first use and kept at file level. Blit and clear do nothing without a context, while
 * bindTarget leaves that check to its caller.
 */
#include "engine/render/graphics.hpp"

#include "engine/core/screen.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/gpu_vertex.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {
namespace gpu {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Records into the vertex array and from the GL_ARRAY_BUFFER bound at the time, so both must be
// bound first. The offsets 0, 8 and 16 are fixed here and must follow any change to Vertex. Colour
// bytes are normalised: 255 reaches the shader as 1.0.
void setVertexLayout() {
    auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
}

void applyBlend(BlendMode mode, BlendMode fallback) {
    if (mode == BlendMode::Default) mode = fallback;
    // Still Default here means the fallback was Default too, which counts as off.
    if (mode == BlendMode::Off || mode == BlendMode::Default) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    switch (mode) {
        case BlendMode::Alpha:
            // Straight alpha in; the target's alpha gathers coverage so it can be composited later.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        // Adds the colour scaled by its alpha; ZERO, ONE leaves the target's alpha as it was.
        case BlendMode::Add:
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
        // The colour already carries its alpha, so it is not scaled by it again.
        case BlendMode::Premultiplied:
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Multiply:
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            break;
        default:
            break;
    }
}

}  // namespace gpu

namespace {

struct FullScreenQuad {
    GLuint vao = 0, vbo = 0;
    // gpu::generation() when the names were made; a different value makes the next draw build the
    // quad anew.
    uint32_t generation = 0;
};
FullScreenQuad quad;
Ref<Material> defaultMat;

void releaseQuad() {
    if (quad.vao) glDeleteVertexArrays(1, &quad.vao);
    if (quad.vbo) glDeleteBuffers(1, &quad.vbo);
    // Zeroed names make the next draw build the quad again.
    quad = {};
}

void drawFullScreenQuad() {
    if (!quad.vao || quad.generation != gpu::generation()) {
        // The build can run many times, but the hook must be added once.
        static bool hooked = false;
        if (!hooked) {
            gpu::addReleaseHook(releaseQuad);
            hooked = true;
        }
        // Strip order: bottom left, bottom right, top left, top right. Under the identity matrix
        // these corners fill the viewport.
        const gpu::Vertex v[4] = {{-1, -1, 0, 0, {255, 255, 255, 255}},
                                  {1, -1, 1, 0, {255, 255, 255, 255}},
                                  {-1, 1, 0, 1, {255, 255, 255, 255}},
                                  {1, 1, 1, 1, {255, 255, 255, 255}}};
        glGenVertexArrays(1, &quad.vao);
        glGenBuffers(1, &quad.vbo);
        glBindVertexArray(quad.vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad.vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
        gpu::setVertexLayout();
        quad.generation = gpu::generation();
    }
    glBindVertexArray(quad.vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    gpu::stats().drawCalls++;
    gpu::stats().vertices += 4;
}

}  // namespace

Material* Graphics::defaultMaterial() {
    if (!defaultMat) defaultMat = Material::create("Engine/Default");
    return defaultMat.get();
}

void Graphics::bindTarget(RenderTexture* target) {
    if (!target) {
        gpu::bindScreen();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
    glViewport(0, 0, target->width(), target->height());
}

void Graphics::clear(RenderTexture* target, Color c) {
    if (!gpu::hasContext()) return;
    bindTarget(target);
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
    target ? gpu::stats().targetClears++ : gpu::stats().screenClears++;
}

void Graphics::blit(Texture* source, RenderTexture* destination, Material* material, int pass) {
    if (!gpu::hasContext()) return;
    if (!material) material = defaultMaterial();
    // Reading and writing one texture at once is undefined: read from a copy instead.
    RenderTexture* copy = nullptr;
    // The copy is another texture than the source, so the nested blit does not recurse again. It
    // binds the copy as target, which is why the real destination is bound only afterwards.
    if (source && source == destination) {
        copy = RenderTexture::getTemporary(source->width(), source->height(), source->filter());
        blit(source, copy);
        source = copy;
    }
    // A given source stays set on the material after the call. Without one, the material's own is
    // used, and if that is null too, apply binds white.
    if (source)
        material->setTexture("_MainTex", source);
    else
        source = material->getTexture("_MainTex");
    Shader* shader = material->shader();
    // With three passes, pass -1 runs 0 to 2 and pass 1 runs only 1.
    int first = pass < 0 ? 0 : pass;
    int last = pass < 0 ? (shader ? shader->passCount() : 0) : pass + 1;
    bindTarget(destination);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    BlendMode fallback = destination ? BlendMode::Off : screenBlend_;
    for (int p = first; p < last; ++p) {
        // A pass that cannot draw is skipped and the later ones still run.
        if (!shader || p >= shader->passCount() || !material->apply(p, gpu::kIdentity, source)) continue;
        gpu::applyBlend(shader->passBlend(p), fallback);
        drawFullScreenQuad();
        gpu::stats().pixels += destination ? int64_t{destination->width()} * destination->height()
                                           : int64_t{Screen::width()} * Screen::height();
    }
    // Counted once a call whatever the passes; a blit onto its own source counts two, the copy
    // being one.
    gpu::stats().blits++;
    if (copy) RenderTexture::releaseTemporary(copy);
}

}  // namespace engine
