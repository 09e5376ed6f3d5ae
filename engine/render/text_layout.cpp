/*
 * Turns marked-up text into coloured glyph quads. layoutText flattens the runs into one list of
 * items, wrapParagraph cuts that list into lines, and the lines then get baselines, an aligned
 * place in the rect and glyph boxes with atlas coordinates. buildTextMesh goes through the shared
 * cache, so this work is repeated only when an input changes, while the tint is applied on every
 * build. Stored coordinates hold for one atlas generation only.
 */
#include "engine/render/text_layout.hpp"

#include <algorithm>

#include "engine/core/node.hpp"

namespace engine {

namespace {

// One character of the text as it will be placed.
struct Item {
    Glyph glyph;
    float size = 0;  // em size in canvas units
    float kern = 0;  // added after this item when the next one follows it on the same line
    Color color;
    bool ownColor = false;
    bool space = false;
    bool lineBreak = false;
};

struct LineSpan {
    size_t begin = 0, end = 0;  // items; end excludes trailing spaces
    float size = 0;             // largest em size on the line, or the style's at an empty line
};

// The kern of the last item is left out, because nothing follows it on the line: two items 10 wide
// with kerns of -1 measure 19, not 18.
float spanWidth(const std::vector<Item>& items, size_t begin, size_t end) {
    float w = 0;
    for (size_t i = begin; i < end; ++i)
        w += items[i].glyph.advance * items[i].size + (i + 1 < end ? items[i].kern : 0);
    return w;
}

// Splits items [begin, end) of one paragraph into lines no wider than maxWidth where spaces allow.
void wrapParagraph(const std::vector<Item>& items, size_t begin, size_t end, float maxWidth, float emptySize,
                   std::vector<LineSpan>& out) {
    // Trailing spaces are cut from the line's range but still count towards its size, so a line of
    // large spaces keeps their height.
    auto close = [&](size_t from, size_t to) {
        size_t last = to;
        while (last > from && items[last - 1].space) --last;
        LineSpan line{from, last, 0};
        for (size_t i = from; i < to; ++i) line.size = std::max(line.size, items[i].size);
        if (line.size <= 0) line.size = emptySize;
        out.push_back(line);
    };
    size_t lineStart = begin;
    size_t gapBegin = 0, gapEnd = 0;  // the latest run of spaces after some text on this line
    bool haveGap = false;
    float pen = 0;
    for (size_t i = begin; i < end; ++i) {
        const Item& it = items[i];
        float advance = it.glyph.advance * it.size;
        if (it.space) {
            if (i > lineStart && !items[i - 1].space) gapBegin = i, haveGap = true;
            if (haveGap) gapEnd = i + 1;
        } else if (maxWidth > 0 && i > lineStart && pen + advance > maxWidth * 1.0001f) {
            // The slack in the test keeps rounding from wrapping text exactly as wide as its rect.
            // With a width of 100, letters of 30 and a space of 10, "aa bb" reaches 100 at the
            // first b and 130 at the second, so the line closes before the space and both b's move
            // down.
            if (haveGap && gapBegin > lineStart) {
                close(lineStart, gapBegin);
                lineStart = gapEnd;
            } else {
                close(lineStart, i);  // one word wider than the rect: break between letters
                lineStart = i;
            }
            haveGap = false;
            // The letters of this word already passed move to the new line, so the pen is measured
            // again from there. spanWidth omits the last kern, which does count here since item i
            // follows it.
            pen = spanWidth(items, lineStart, i);
            if (i > lineStart) pen += items[i - 1].kern;
        }
        pen += advance + it.kern;
    }
    close(lineStart, end);
}

}  // namespace

TextLayout layoutText(Font& font, const std::vector<RichRun>& runs, const TextLayoutParams& p) {
    TextLayout layout;
    // Written as a negation so that a NaN size is refused too; the empty check also guards
    // runs.front() below.
    if (!(p.fontSize > 0) || runs.empty()) {
        layout.atlasGeneration = font.atlasGeneration();
        return layout;
    }

    // Decode first and pack every glyph at once, so none moves while we read them.
    std::vector<std::u32string> decoded;
    std::u32string all;
    for (const RichRun& run : runs) {
        decoded.push_back(decodeUtf8(run.text));
        for (char32_t& c : decoded.back()) {
            if (c == '\t') c = ' ';
            if (c >= 0x20 && c != 0x7F) all.push_back(c);
        }
    }
    font.prepare(all);
    layout.atlasGeneration = font.atlasGeneration();

    std::vector<Item> items;
    for (size_t r = 0; r < runs.size(); ++r) {
        const RichRun& run = runs[r];
        if (run.lineBreak) {
            Item br;
            br.lineBreak = true;
            br.size = run.size * p.fontSize;
            items.push_back(br);
            continue;
        }
        for (char32_t c : decoded[r]) {
            if (c < 0x20 || c == 0x7F) continue;  // control characters draw nothing
            Item it;
            it.glyph = font.glyph(c);
            it.size = run.size * p.fontSize;
            it.color = run.color;
            it.ownColor = run.ownColor;
            it.space = c == ' ' || c == 0x3000;
            // Only neighbours of one size in one paragraph are kerned; a change of colour alone
            // does not stop it.
            if (!items.empty() && !items.back().lineBreak && items.back().size == it.size)
                items.back().kern = font.kerning(items.back().glyph, it.glyph) * it.size;
            items.push_back(it);
        }
    }

    // Paragraphs between breaks, each wrapped into lines. An empty line takes the size in force there.
    std::vector<LineSpan> spans;
    size_t start = 0;
    float styleSize = runs.front().size * p.fontSize;
    // Runs one step past the items so that the end closes the last paragraph as a break would.
    // Text ending in a break thus gets an empty last line, sized by that break.
    for (size_t i = 0; i <= items.size(); ++i) {
        if (i < items.size() && !items[i].lineBreak) continue;
        float emptySize = i < items.size() ? items[i].size : styleSize;
        wrapParagraph(items, start, i, p.rect.width, emptySize, spans);
        if (i < items.size()) styleSize = items[i].size;
        start = i + 1;
    }

    // Baselines downwards from the block's top at 0, then the block moves into place.
    const LineMetrics& m = font.metrics();
    std::vector<float> baselines(spans.size());
    std::vector<float> widths(spans.size());
    float blockWidth = 0, y = 0;
    for (size_t k = 0; k < spans.size(); ++k) {
        // Metrics are per em, with descent below zero. With ascent 0.8, descent -0.2, gap 0.1,
        // spacing 1 and sizes 10 then 20, the baselines are -8 and -8 - (2 + 1 + 16) = -27, and
        // the block is 27 + 4 = 31 high.
        float s = spans[k].size;
        if (k == 0)
            y = -m.ascent * s;
        else
            y -= (-m.descent * spans[k - 1].size + m.lineGap * spans[k - 1].size + m.ascent * s) *
                 p.lineSpacing;
        baselines[k] = y;
        widths[k] = spanWidth(items, spans[k].begin, spans[k].end);
        blockWidth = std::max(blockWidth, widths[k]);
    }
    float blockHeight = spans.empty() ? 0 : -(y + m.descent * spans.back().size);

    // Relies on TextAlign listing three columns for each of three rows: BottomLeft is 6, so column
    // 0 and row 2. Reordering the enum would move text.
    int column = static_cast<int>(p.alignment) % 3, row = static_cast<int>(p.alignment) / 3;
    const Rect& r = p.rect;
    // This is the block's upper edge. For a rect from -50 to 50 and a block 40 high, the middle
    // row gives -50 + 70 = 20, so the block spans 20 to -20.
    float top = row == 0   ? r.y + r.height
                : row == 1 ? r.y + (r.height + blockHeight) * 0.5f
                           : r.y + blockHeight;
    auto lineX = [&](float w) {
        return column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    };

    const float invW = 1.0f / static_cast<float>(font.atlas().width);
    const float invH = 1.0f / static_cast<float>(font.atlas().height);
    for (size_t k = 0; k < spans.size(); ++k) {
        TextLine line;
        line.x = lineX(widths[k]);
        line.baseline = top + baselines[k];
        line.width = widths[k];
        line.firstGlyph = layout.glyphs.size();
        float pen = line.x;
        for (size_t i = spans[k].begin; i < spans[k].end; ++i) {
            const Item& it = items[i];
            const Glyph& g = it.glyph;
            if (g.inked) {
                layout.glyphs.push_back({pen + g.left * it.size, line.baseline + g.bottom * it.size,
                                         pen + g.right * it.size, line.baseline + g.top * it.size,
                                         g.x0 * invW, g.y0 * invH, g.x1 * invW, g.y1 * invH, it.color,
                                         it.ownColor});
            }
            pen += g.advance * it.size + it.kern;
        }
        line.glyphCount = layout.glyphs.size() - line.firstGlyph;
        layout.lines.push_back(line);
    }
    if (!spans.empty()) {
        float left = r.x + r.width;
        for (const TextLine& line : layout.lines) left = std::min(left, line.x);
        layout.bounds = {left, top - blockHeight, blockWidth, blockHeight};
    }
    return layout;
}

void appendTextQuads(const TextLayout& layout, Color tint, std::vector<Quad>& out) {
    out.reserve(out.size() + layout.glyphs.size());
    for (const PlacedGlyph& g : layout.glyphs) {
        // A tag's alpha of 0.5 under a tint alpha of 0.5 gives 0.25, so tagged text fades with its
        // label too.
        Color c = g.ownColor
                      ? Color{g.color.r, g.color.g, g.color.b, g.color.a * tint.a}
                      : Color{g.color.r * tint.r, g.color.g * tint.g, g.color.b * tint.b, g.color.a * tint.a};
        out.push_back({{{{g.left, g.bottom}, {g.u0, g.v1}, c},
                        {{g.right, g.bottom}, {g.u1, g.v1}, c},
                        {{g.right, g.top}, {g.u1, g.v0}, c},
                        {{g.left, g.top}, {g.u0, g.v0}, c}}});
    }
}

TextLayoutCache& TextLayoutCache::shared() {
    static TextLayoutCache cache;
    return cache;
}

const TextLayout& TextLayoutCache::get(ObjectId owner, Font& font, const std::string& text,
                                       const TextLayoutParams& params) {
    // Labels come and go with scenes; forget the layouts of gone ones whenever the cache has doubled.
    if (entries_.size() > 2 * sweptSize_ + 64) sweep();
    // The sweep has to run before the entry is found, or it could erase what the returned
    // reference points at. If the last sweep left 100 entries, the next comes once there are more
    // than 264.
    uint64_t key = (uint64_t(owner.generation) << 32) | owner.index;
    auto [it, fresh] = entries_.try_emplace(key);
    Entry& e = it->second;
    // The generation check catches packing done for other text, which puts this entry's
    // coordinates out of date though its own inputs are the same.
    if (fresh || e.atlasUid != font.atlas().uid || e.text != text || !(e.params == params) ||
        e.layout.atlasGeneration != font.atlasGeneration()) {
        e.atlasUid = font.atlas().uid;
        e.text = text;
        e.params = params;
        e.layout = layoutText(font, parseRichText(text), params);
        ++made_;
    }
    return e.layout;
}

void TextLayoutCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        ObjectId id{static_cast<uint32_t>(it->first), static_cast<uint32_t>(it->first >> 32)};
        if (detail::lookupObject(id))
            ++it;
        else
            it = entries_.erase(it);
    }
    sweptSize_ = entries_.size();
}

TextLayoutParams textLayoutParams(const TextLabel& label) {
    TextLayoutParams p;
    p.fontSize = label.fontSize;
    p.rect = label.node() ? label.node()->localRect() : Rect{};
    p.alignment = label.alignment;
    p.lineSpacing = label.lineSpacing;
    return p;
}

// The label's colour is not a layout parameter, so changing it reuses the cached layout. The
// reference is used up here, before another get can remake the entry.
void buildTextMesh(const TextLabel& label, GraphicMesh& out) {
    out.clear();
    Font& font = FontLibrary::shared().get(label.font);
    const TextLayout& layout =
        TextLayoutCache::shared().get(label.id(), font, label.text, textLayoutParams(label));
    out.atlas = &font.atlas();
    appendTextQuads(layout, label.color, out.quads);
}

}  // namespace engine
