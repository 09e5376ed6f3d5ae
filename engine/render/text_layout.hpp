// Text layout: rich-text runs placed inside a label's rect as glyph quads on a font's atlas.
// Lines break at "\n" and wrap at spaces when a word would cross the rect's right edge (a word wider
// than the rect breaks between letters; a rect of no width never wraps); the block is aligned in the
// rect by the label's TextAlign. Text that does not fit overflows: nothing is clipped. Positions are in
// the label's local space (canvas units, origin at the pivot, y up); the batcher applies the node's
// transform and fade alpha. A layout is CPU work only: buildTextMesh (quad.hpp) keeps one per label in a
// cache and lays out again only when what it depends on changes, so a fading label is not laid out anew.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/render/font.hpp"
#include "engine/render/quad.hpp"
#include "engine/render/rich_text.hpp"
#include "engine/render/text_label.hpp"

namespace engine {

struct TextLayoutParams {
    /// Em size in canvas units, before any <size> markup.
    float fontSize = 36;
    /// The label's rect in its local space.
    Rect rect;
    TextAlign alignment = TextAlign::Center;
    /// Multiplies the distance between baselines.
    float lineSpacing = 1;
    bool operator==(const TextLayoutParams& o) const {
        return fontSize == o.fontSize && rect.x == o.rect.x && rect.y == o.rect.y &&
               rect.width == o.rect.width && rect.height == o.rect.height && alignment == o.alignment &&
               lineSpacing == o.lineSpacing;
    }
};

/// One glyph's quad: box in local space, atlas uv (v down, row 0 at v = 0), colour of its run.
struct PlacedGlyph {
    float left, bottom, right, top;
    float u0, v0, u1, v1;
    Color color;
    bool ownColor = false;  // a colour tag's colour: the tint gives only its alpha
};

struct TextLine {
    /// Left end of the line's pen and its baseline, in local space.
    float x = 0, baseline = 0;
    /// Advance width without trailing spaces.
    float width = 0;
    /// Range of the line's glyphs in TextLayout::glyphs.
    size_t firstGlyph = 0, glyphCount = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    /// The block of lines: widest line by the height from the first ascent to the last descent.
    Rect bounds;
    /// The font atlas generation the uvs belong to.
    uint32_t atlasGeneration = 0;
};

/// Lays runs out with a font; glyphs the atlas lacks are packed first.
TextLayout layoutText(Font& font, const std::vector<RichRun>& runs, const TextLayoutParams& params);

/// Appends the layout's quads: a tagged run keeps its colour (alpha times the tint's), any
/// other takes the tint.
void appendTextQuads(const TextLayout& layout, Color tint, std::vector<Quad>& out);

/// One layout per owner (a label), made again only when its font, text, parameters or the font's
/// atlas generation change.
class TextLayoutCache {
public:
    /// The cache buildTextMesh uses.
    static TextLayoutCache& shared();

    /// The owner's layout, made again if stale; the reference holds until the next get().
    const TextLayout& get(ObjectId owner, Font& font, const std::string& text,
                          const TextLayoutParams& params);
    /// Drops the layouts of owners that no longer exist.
    void sweep();
    size_t size() const { return entries_.size(); }
    /// How many layouts were made so far (a hit makes none).
    uint64_t layoutsMade() const { return made_; }

private:
    struct Entry {
        uint64_t atlasUid = 0;  // names the font even if another one is later made at its address
        std::string text;
        TextLayoutParams params;
        TextLayout layout;
    };
    std::unordered_map<uint64_t, Entry> entries_;
    uint64_t made_ = 0;
    size_t sweptSize_ = 0;
};

/// The layout parameters a label asks for.
TextLayoutParams textLayoutParams(const TextLabel& label);

}  // namespace engine
