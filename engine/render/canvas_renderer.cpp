#include "engine/render/canvas_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/image.hpp"
#include "engine/render/line_graphic.hpp"
#include "engine/render/material.hpp"
#include "engine/render/rect_clip.hpp"
#include "engine/render/render_texture.hpp"
#include "engine/render/text_label.hpp"
#include "engine/render/texture.hpp"

namespace engine {
namespace {

// Drawn at under half a step of an 8-bit target, a picture or a text changes no pixel of it: it
// is not drawn at all, so that a fade in from nothing uploads and sets up nothing for frames that
// show nothing (a fade's first steps, eased, are far smaller than a step).
constexpr float kUnseenAlpha = 0.5f / 255;

}  // namespace
namespace {

/// Canvas space (origin at the screen centre, y up, canvas units) to clip space.
void canvasMatrix(const Canvas& canvas, float out[16]) {
    float sf = canvas.scaleFactor();
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    out[0] = 2.0f * sf / static_cast<float>(Screen::width());
    out[5] = 2.0f * sf / static_cast<float>(Screen::height());
}

void releaseSharedAtlases() { CanvasRenderer::shared().releaseAtlases(); }

}  // namespace

CanvasRenderer& CanvasRenderer::shared() {
    static CanvasRenderer* r = [] {
        gpu::addReleaseHook(releaseSharedAtlases);
        return new CanvasRenderer;  // lives as long as the program, like the GL context it serves
    }();
    return *r;
}

CanvasRenderer::~CanvasRenderer() { releaseAtlases(); }

void CanvasRenderer::releaseAtlases() {
    for (auto& [uid, a] : atlases_) destroyNow(a.texture.get());
    atlases_.clear();
}

void CanvasRenderer::draw(const std::vector<Canvas*>& canvases, RenderTexture* target) {
    batch_.begin(target);
    targetPixels_ = target ? Vec2{static_cast<float>(target->width()), static_cast<float>(target->height())}
                           : Vec2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    for (Canvas* canvas : canvases) {
        float m[16];
        canvasMatrix(*canvas, m);
        batch_.setMatrix(m);
        float sf = canvas->scaleFactor();
        if (!(sf > 0)) continue;
        viewHalf_ = {static_cast<float>(Screen::width()) / (2 * sf),
                     static_cast<float>(Screen::height()) / (2 * sf)};
        view_ = {-viewHalf_.x, -viewHalf_.y, 2 * viewHalf_.x, 2 * viewHalf_.y};
        drawNode(canvas->node());
    }
    batch_.end();
}

void CanvasRenderer::drawNode(Node* node) {
    // Something destroyed this frame counts as gone already.
    if (!node->activeSelf() || node->isDestroying()) return;
    const Rect outerView = view_;
    const std::optional<ScissorBox> outerScissor = batch_.scissor();
    if (!clipTo(*node)) {
        view_ = outerView;
        return;
    }
    for (auto& c : node->components()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || !graphic->isActiveAndEnabled() || graphic->isDestroying()) continue;
        float alpha = FadeGroup::effectiveAlpha(node);
        if (alpha < kUnseenAlpha) continue;  // a fade group hides everything below it
        if (auto* image = dynamic_cast<Image*>(graphic))
            drawImage(*image, alpha);
        else if (dynamic_cast<TextLabel*>(graphic) || dynamic_cast<LineGraphic*>(graphic))
            drawMesh(*graphic, alpha);
    }
    for (size_t i = 0; i < node->childCount(); ++i) drawNode(node->child(i));
    view_ = outerView;
    batch_.setScissor(outerScissor);
}

bool CanvasRenderer::clipTo(const Node& node) {
    bool clipped = false;
    for (auto& c : node.components()) {
        auto* clip = dynamic_cast<RectClip*>(c.get());
        if (!clip || !clip->enabled() || clip->isDestroying()) continue;
        view_ = intersection(view_, clip->worldBounds());
        clipped = true;
    }
    if (!clipped) return true;
    if (!(view_.width > 0 && view_.height > 0)) return false;
    // Canvas units to the target's pixels (origin bottom-left, like canvas space), rounded to the
    // pixel edges that the clipping rect's own edges would rasterise to.
    auto px = [&](float v, float half, float pixels) {
        return static_cast<int>(std::lround((v + half) / (2 * half) * pixels));
    };
    int x0 = px(view_.x, viewHalf_.x, targetPixels_.x),
        x1 = px(view_.x + view_.width, viewHalf_.x, targetPixels_.x);
    int y0 = px(view_.y, viewHalf_.y, targetPixels_.y),
        y1 = px(view_.y + view_.height, viewHalf_.y, targetPixels_.y);
    if (x1 <= x0 || y1 <= y0) return false;
    batch_.setScissor(ScissorBox{x0, y0, x1 - x0, y1 - y0});
    return true;
}

void CanvasRenderer::drawImage(Image& image, float alpha) {
    Color c = image.color;
    c.a *= alpha;
    Material* material = image.material();
    if (c.a < kUnseenAlpha && !material) return;
    Texture* sprite = image.sprite.get();
    Rect r = image.node()->localRect();
    if (image.preserveAspect && sprite && sprite->width() > 0 && sprite->height() > 0 && r.width > 0 &&
        r.height > 0) {
        float spriteAspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
        if (r.width / r.height > spriteAspect) {
            float w = r.height * spriteAspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / spriteAspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    Affine2 m = image.node()->localToWorld();
    const Vec2 pos[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}),
                         m.apply({r.x + r.width, r.y + r.height}), m.apply({r.x, r.y + r.height})};
    // A picture wholly off the screen (a page not turned to yet) is neither drawn nor uploaded.
    if (outsideView(pos)) return;
    const float texelsPerPixel = sprite ? this->texelsPerPixel(pos, *sprite) : 0;
    if (sprite && !sprite->mipmapped() && texelsPerPixel * Texture::kMipmapBelow > 1)
        sprite->requestMipmaps();
    const Color col[4] = {c, c, c, c};
    if (image.border && sprite && !material)
        if (const int margin = borderMargin(texelsPerPixel, sprite->mipmapped())) {
            const std::vector<TexelRect>& pieces = sprite->border(margin);
            if (!pieces.empty()) {
                drawBorder(*sprite, pieces, r, m, col);
                return;
            }
        }
    // Textures are stored bottom row first, so v runs up like y.
    static const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    batch_.addQuad(pos, uv, col, sprite, material);
}

void CanvasRenderer::drawBorder(Texture& sprite, const std::vector<TexelRect>& pieces, const Rect& r,
                                const Affine2& m, const Color (&col)[4]) {
    const auto w = static_cast<float>(sprite.width()), h = static_cast<float>(sprite.height());
    // Each corner from its texel alone, so that pieces meeting at an edge share its vertices exactly.
    auto corner = [&](int x, int y, Vec2& pos, Vec2& uv) {
        uv = {static_cast<float>(x) / w, static_cast<float>(y) / h};
        pos = m.apply({r.x + uv.x * r.width, r.y + uv.y * r.height});
    };
    for (const TexelRect& piece : pieces) {
        Vec2 pos[4], uv[4];
        corner(piece.x0, piece.y0, pos[0], uv[0]);
        corner(piece.x1, piece.y0, pos[1], uv[1]);
        corner(piece.x1, piece.y1, pos[2], uv[2]);
        corner(piece.x0, piece.y1, pos[3], uv[3]);
        batch_.addQuad(pos, uv, col, &sprite, nullptr);
    }
}

float CanvasRenderer::texelsPerPixel(const Vec2 (&corners)[4], const Texture& texture) const {
    // Canvas units to the target's pixels, the same across and up (the canvas keeps its aspect).
    const float pixelsPerUnit = targetPixels_.x / (2 * viewHalf_.x);
    const Vec2 across = corners[1] - corners[0], up = corners[3] - corners[0];
    const float w = std::sqrt(across.x * across.x + across.y * across.y) * pixelsPerUnit;
    const float h = std::sqrt(up.x * up.x + up.y * up.y) * pixelsPerUnit;
    return std::max(static_cast<float>(texture.width()) / w, static_cast<float>(texture.height()) / h);
}

bool CanvasRenderer::outsideView(const Vec2 (&corners)[4]) const {
    Rect b = uprightBounds(corners);
    return b.x + b.width < view_.x || b.x > view_.x + view_.width || b.y + b.height < view_.y ||
           b.y > view_.y + view_.height;
}

void CanvasRenderer::drawMesh(const Graphic& graphic, float alpha) {
    mesh_.clear();
    if (auto* label = dynamic_cast<const TextLabel*>(&graphic))
        buildTextMesh(*label, mesh_);
    else
        buildLineMesh(static_cast<const LineGraphic&>(graphic), mesh_);
    if (mesh_.empty()) return;
    Texture* texture = mesh_.atlas ? atlasTexture(*mesh_.atlas) : nullptr;
    Affine2 m = graphic.node()->localToWorld();
    // Atlas rows come from the top; the uploaded texture has them from the bottom.
    auto convert = [&](const Vertex2D& v, size_t i) {
        pos_[i] = m.apply(v.position);
        uv_[i] = {v.uv.x, 1.0f - v.uv.y};
        col_[i] = v.color;
        col_[i].a *= alpha;
    };
    pos_.resize(4);
    uv_.resize(4);
    col_.resize(4);
    for (const Quad& q : mesh_.quads) {
        for (size_t i = 0; i < 4; ++i) convert(q.corners[i], i);
        batch_.addQuad(pos_.data(), uv_.data(), col_.data(), texture, graphic.material());
    }
    size_t n = mesh_.triangles.size();
    if (n >= 3) {
        pos_.resize(n);
        uv_.resize(n);
        col_.resize(n);
        for (size_t i = 0; i < n; ++i) convert(mesh_.triangles[i], i);
        batch_.addTriangles(pos_.data(), uv_.data(), col_.data(), n, texture, graphic.material());
    }
}

Texture* CanvasRenderer::atlasTexture(const AtlasImage& atlas) {
    if (atlas.width <= 0 || atlas.height <= 0 ||
        atlas.rgba.size() < static_cast<size_t>(atlas.width) * atlas.height * 4)
        return nullptr;
    auto it = atlases_.find(atlas.uid);
    if (it != atlases_.end() && it->second.texture) {
        if (it->second.revision != atlas.revision) {
            it->second.texture->setPixels(atlas.width, atlas.height, atlas.rgba.data());
            it->second.revision = atlas.revision;
        }
        return it->second.texture.get();
    }
    Texture* t = Texture::fromPixels(atlas.width, atlas.height, atlas.rgba.data());
    atlases_[atlas.uid] = {t, atlas.revision};
    return t;
}

}  // namespace engine
