// What the UI batcher draws: textured, coloured vertices in a node's local
// space, grouped as quads (sprites, glyphs) or triangles (line graphics).
// The text layer fills a GraphicMesh for a label or a line from CPU data
// only (no GL); the batcher maps it through the node's world transform,
// multiplies the fade alpha in and uploads the atlas itself.
//
// Contract with the text layer (font*, rich_text*, text_layout*, line_mesh*):
// - Positions are in the node's local space, the space of Node::localRect():
//   canvas units, origin at the pivot, x right, y up. The batcher applies
//   node->localToWorld() and FadeGroup::effectiveAlpha(node); nothing else.
// - Vertex colours are final apart from that fade alpha: the text layer
//   applies the graphic's colour (and markup colours) itself. Straight alpha.
// - uv is (0, 0) at the first pixel of the atlas (row 0 of `rgba`, its top
//   left), u to the right, v down, 1 at the far edge.
// - Quads are drawn first, in list order, then triangles; later on top.
// - buildTextMesh / buildLineMesh (declared below, defined by the text
//   layer) are called once per frame for every visible label and line; they
//   clear `out` first and may cache their layout internally.
// - Every .cpp in engine/render goes into the engine_render library, and
//   tests/render/text_*_test.cpp into the render_text_tests program.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class TextLabel;
class LineGraphic;

struct Vertex2D {
    Vec2 position;
    Vec2 uv;
    Color color;
};

/// Four corners in order bottom-left, bottom-right, top-right, top-left.
struct Quad {
    Vertex2D corners[4];
};

/// A fresh id for every atlas, so a freed atlas and a new one at the same address never mix.
inline uint64_t nextAtlasUid() {
    static uint64_t n = 0;
    return ++n;
}

/// CPU-side pixels the batcher uploads as a texture (linear filtering, clamped).
/// Glyphs are white with the coverage in alpha. Bump `revision` after changing pixels.
struct AtlasImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows from the top
    uint32_t revision = 0;
    uint64_t uid = nextAtlasUid();
};

/// What one text label or line graphic draws this frame.
struct GraphicMesh {
    /// The texture of every vertex below; null draws untextured (white).
    /// It must stay alive while a mesh that points at it can be drawn.
    const AtlasImage* atlas = nullptr;
    std::vector<Quad> quads;
    std::vector<Vertex2D> triangles;  // three vertices per triangle, any winding

    void clear() {
        atlas = nullptr;
        quads.clear();
        triangles.clear();
    }
    bool empty() const { return quads.empty() && triangles.empty(); }
};

/// Lays a label's rich text out inside its rect (text layer).
void buildTextMesh(const TextLabel& label, GraphicMesh& out);
/// Turns a line graphic's points and width into triangles (text layer).
void buildLineMesh(const LineGraphic& line, GraphicMesh& out);

}  // namespace engine
