// Fonts, the glyph atlas and text layout, checked on the CPU: lines, wrapping, alignment, sizes,
// colours, the coverage the atlas holds under each laid-out glyph, and the per-label layout cache.
#include "engine/render/text_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/render/font.hpp"
#include "engine/render/text_label.hpp"

using namespace engine;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    FontLibrary library;
    Font& font = library.get("");

    TextLayout lay(const std::string& text, TextLayoutParams p) {
        return layoutText(font, parseRichText(text), p);
    }
    TextLayout lay(const std::string& text, float width = 0, TextAlign align = TextAlign::TopLeft) {
        TextLayoutParams p;
        p.fontSize = 40;
        p.rect = {-width / 2, -200, width, 400};
        p.alignment = align;
        return lay(text, p);
    }
    // Sum of atlas coverage under a glyph's uv box.
    long coverage(const PlacedGlyph& g) {
        const AtlasImage& a = font.atlas();
        long sum = 0;
        for (int y = static_cast<int>(std::floor(g.v0 * a.height));
             y < static_cast<int>(std::ceil(g.v1 * a.height)); ++y)
            for (int x = static_cast<int>(std::floor(g.u0 * a.width));
                 x < static_cast<int>(std::ceil(g.u1 * a.width)); ++x)
                sum += font.coverage(x, y);
        return sum;
    }
};

TEST_F(TextLayoutTest, DefaultFontIsTheStorysWithTheFallbackBehind) {
    ASSERT_EQ(font.faces().size(), 2u);
    EXPECT_NE(font.faces()[0]->name().find("Comfortaa-Regular"), std::string::npos);
    EXPECT_NE(font.faces()[1]->name().find("DejaVuSans.ttf"), std::string::npos);
    EXPECT_GT(font.metrics().ascent, 0);
    EXPECT_LT(font.metrics().descent, 0);
    // Names from scene data never reach outside the font folders; unknown ones give the default font.
    EXPECT_EQ(library.resolve("../../etc/passwd"), "");
    EXPECT_EQ(library.resolve("/usr/share/fonts/truetype/dejavu/DejaVuSans"), "");
    EXPECT_EQ(&library.get("NoSuchFont"), &font);
    EXPECT_NE(library.resolve("Comfortaa-Bold").find("Comfortaa-Bold.ttf"), std::string::npos);
    EXPECT_NE(&library.get("Comfortaa-Bold"), &font);
}

TEST_F(TextLayoutTest, LineBreaksAndWrappingGiveTheExpectedLines) {
    float word = lay("aaa").lines.at(0).width;
    float twoWords = lay("aaa bbb").lines.at(0).width;
    ASSERT_GT(twoWords, 2 * word);
    struct Case {
        std::string text;
        float width;
        std::vector<size_t> glyphsPerLine;
    };
    const Case cases[] = {
        {"", 0, {}},
        {"one", 0, {3}},
        {"one\ntwo\nthree", 0, {3, 3, 5}},
        {"a\n", 0, {1, 0}},
        {"\n\n", 0, {0, 0, 0}},
        {"aaa bbb ccc", 0, {9}},                        // no width: no wrapping
        {"aaa bbb ccc", twoWords * 1.05f, {6, 3}},      // wraps at the space, not inside a word
        {"aaa   bbb ccc", twoWords * 0.9f, {3, 3, 3}},  // the spaces at a break vanish
        {"aaa\nbbb ccc", twoWords * 1.05f, {3, 6}},
        {"aaaaaaaaa", word * 1.05f, {3, 3, 3}},  // a word wider than the rect breaks between letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at width " + std::to_string(c.width));
        TextLayout t = lay(c.text, c.width);
        std::vector<size_t> counts;
        for (const TextLine& line : t.lines) {
            counts.push_back(line.glyphCount);
            if (c.width > 0) {
                EXPECT_LE(line.width, c.width);
            }
            EXPECT_FLOAT_EQ(line.x, -c.width / 2);  // top-left: every line starts at the rect's left edge
        }
        EXPECT_EQ(counts, c.glyphsPerLine);
    }
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRect) {
    const Rect rect{-300, -100, 600, 200};
    const float eps = 0.01f;
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE("alignment " + std::to_string(a));
        TextLayoutParams p;
        p.rect = rect;
        p.alignment = static_cast<TextAlign>(a);
        TextLayout t = lay("Hello\nthere, world", p);
        const Rect& b = t.bounds;
        ASSERT_EQ(t.lines.size(), 2u);
        ASSERT_GT(b.width, 0);
        ASSERT_LT(b.width, rect.width);
        switch (a % 3) {
            case 0:
                EXPECT_NEAR(b.x, rect.x, eps);
                break;
            case 1:
                EXPECT_NEAR(b.x + b.width / 2, 0, eps);
                break;
            case 2:
                EXPECT_NEAR(b.x + b.width, rect.x + rect.width, eps);
                break;
        }
        switch (a / 3) {
            case 0:
                EXPECT_NEAR(b.y + b.height, rect.y + rect.height, eps);
                break;
            case 1:
                EXPECT_NEAR(b.y + b.height / 2, 0, eps);
                break;
            case 2:
                EXPECT_NEAR(b.y, rect.y, eps);
                break;
        }
        // Each line is aligned on its own, and the glyphs stay inside the block.
        if (a % 3 == 2) {
            EXPECT_NEAR(t.lines[0].x + t.lines[0].width, t.lines[1].x + t.lines[1].width, eps);
        }
        for (const PlacedGlyph& g : t.glyphs) {
            EXPECT_GE(g.bottom, b.y - eps);
            EXPECT_LE(g.top, b.y + b.height + eps);
        }
    }
}

TEST_F(TextLayoutTest, SizesAndLineSpacingScaleTheText) {
    TextLayoutParams p;
    p.fontSize = 30;
    TextLayout small = lay("Hg\nHg", p);
    p.fontSize = 60;
    TextLayout large = lay("Hg\nHg", p);
    ASSERT_EQ(small.glyphs.size(), 4u);
    ASSERT_EQ(large.glyphs.size(), 4u);
    EXPECT_NEAR(large.bounds.width, 2 * small.bounds.width, 0.01f);
    EXPECT_NEAR(large.bounds.height, 2 * small.bounds.height, 0.01f);
    EXPECT_NEAR(large.glyphs[0].top - large.glyphs[0].bottom,
                2 * (small.glyphs[0].top - small.glyphs[0].bottom), 0.01f);
    p.lineSpacing = 2;
    TextLayout spaced = lay("Hg\nHg", p);
    EXPECT_NEAR(spaced.lines[0].baseline - spaced.lines[1].baseline,
                2 * (large.lines[0].baseline - large.lines[1].baseline), 0.01f);

    // Markup sizes are shares of the label's size; the title card's first line stands taller.
    TextLayout card = lay("<size=150%><color=#ff6363>I</color></size>\nbegin", p);
    TextLayout plain = lay("I\nbegin", p);
    ASSERT_EQ(card.lines.size(), 2u);
    float cardI = card.glyphs[0].top - card.glyphs[0].bottom,
          plainI = plain.glyphs[0].top - plain.glyphs[0].bottom;
    EXPECT_NEAR(cardI, 1.5f * plainI, 0.01f);
    EXPECT_GT(card.bounds.height, plain.bounds.height);
    EXPECT_EQ(card.glyphs[0].color, (Color{1, 99 / 255.0f, 99 / 255.0f, 1}));
}

TEST_F(TextLayoutTest, TaggedRunsKeepTheirColourOthersTakeTheTintAndAllPointAtInkedAtlasPixels) {
    TextLayout t = lay("<color=#ff000080>Ab</color>c\xc3\xa9 \xe2\x99\xa5", 0, TextAlign::Center);
    std::vector<Quad> quads;
    appendTextQuads(t, {0.5f, 1, 1, 0.5f}, quads);
    ASSERT_EQ(quads.size(), 5u);  // the space leaves no quad
    const Color tagged{1, 0, 0, 128 / 255.0f * 0.5f}, plain{0.5f, 1, 1, 0.5f};
    for (size_t i = 0; i < quads.size(); ++i)
        for (const Vertex2D& v : quads[i].corners) EXPECT_EQ(v.color, i < 2 ? tagged : plain);
    for (const PlacedGlyph& g : t.glyphs) {
        EXPECT_GT(g.right, g.left);
        EXPECT_GT(g.top, g.bottom);
        EXPECT_GE(g.u0, 0);
        EXPECT_LE(g.u1, 1);
        EXPECT_GE(g.v0, 0);
        EXPECT_LE(g.v1, 1);
        EXPECT_GT(coverage(g), 255 * 10) << "glyph with no ink in the atlas";
    }
    // Corners: bottom-left, bottom-right, top-right, top-left; v runs down the atlas.
    const Quad& q = quads[0];
    EXPECT_LT(q.corners[0].position.x, q.corners[1].position.x);
    EXPECT_LT(q.corners[1].position.y, q.corners[2].position.y);
    EXPECT_GT(q.corners[0].uv.y, q.corners[3].uv.y);
    EXPECT_GT(font.atlas().revision, 0u);
}

TEST_F(TextLayoutTest, MissingGlyphsFallBackOrShowAReplacement) {
    const FontFace& story = *font.faces()[0];
    const FontFace& fallback = *font.faces()[1];
    // U+2665 (a heart) is not in the story's face but is in the fallback's; U+E000 is in neither.
    ASSERT_FALSE(story.hasGlyph(0x2665));
    ASSERT_TRUE(fallback.hasGlyph(0x2665));
    ASSERT_FALSE(fallback.hasGlyph(0xE000));
    EXPECT_EQ(font.glyph('A').face, 0);
    EXPECT_EQ(font.glyph(0x2665).face, 1);
    EXPECT_TRUE(font.glyph(0x2665).inked);
    const Glyph& missing = font.glyph(0xE000);
    EXPECT_TRUE(missing.inked);
    EXPECT_EQ(missing.index, fallback.glyphIndex(0xFFFD));
    // Malformed UTF-8 and control characters lay out without trouble.
    TextLayout t = lay("a\xff\xfe\x01\tb\xe2\x82");
    EXPECT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(t.glyphs.size(), 6u);  // a, one replacement per bad byte, b; the tab is a space
}

TEST(TextUtf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    const Case cases[] = {
        {"az", U"az"},
        {"\xc3\xa9\xe2\x86\x92\xf0\x9f\x98\x80", U"\u00e9\u2192\U0001F600"},
        {"\xc3", U"\uFFFD"},  // cut short
        {"\xe2\x86", U"\uFFFD\uFFFD"},
        {"\xc0\xaf", U"\uFFFD\uFFFD"},                      // overlong '/'
        {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\x80x", U"\uFFFDx"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.bytes;
}

TEST_F(TextLayoutTest, KerningTightensPairs) {
    // The story's face kerns "AV": the pair is narrower than its letters apart.
    const Glyph a = font.glyph('A'), v = font.glyph('V');
    EXPECT_LT(font.kerning(a, v), 0);
    EXPECT_EQ(font.kerning(a, font.glyph(0x2665)), 0);  // no kerning across faces
    TextLayout pair = layoutText(font, parseRichText("AV"), {});
    EXPECT_NEAR(pair.lines[0].width, (a.advance + v.advance + font.kerning(a, v)) * 36, 0.01f);
}

TEST(TextFont, RefusesFilesThatAreNotFonts) {
    std::string error;
    EXPECT_EQ(FontFace::load("/nonexistent/font.ttf", &error), nullptr);
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
    std::vector<unsigned char> real;
    {
        auto face = FontFace::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &error);
        ASSERT_NE(face, nullptr) << error;
        std::FILE* f = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
        ASSERT_NE(f, nullptr);
        real.resize(4096);
        real.resize(std::fread(real.data(), 1, real.size(), f));
        std::fclose(f);
    }
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<unsigned char>(real.begin(), real.begin() + 40),           // directory cut short
        real,                                                                  // tables past the end
        {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff},  // collection pointing nowhere
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        error.clear();
        EXPECT_EQ(FontFace::fromMemory(bad[i], "bad", &error), nullptr) << i;
        EXPECT_FALSE(error.empty()) << i;
    }
    // A font with no faces lays out (advances) but draws nothing.
    Font empty({});
    TextLayout t = layoutText(empty, parseRichText("abc"), {});
    EXPECT_TRUE(t.glyphs.empty());
    EXPECT_EQ(t.lines.size(), 1u);
}

TEST_F(TextLayoutTest, AtlasGrowsWhenFullAndLayoutsFollow) {
    FontOptions small;
    small.initialAtlasSize = 256;
    small.maxAtlasSize = 1024;
    Font f(font.faces(), small);
    TextLayoutCache cache;
    const std::string first = "abcdef";
    const ObjectId owner{1, 1};
    TextLayout before = cache.get(owner, f, first, {});
    uint32_t generation = f.atlasGeneration();
    // Enough other glyphs to overflow 256 x 256 at 64 px with 2x oversampling.
    TextLayout many = layoutText(f, parseRichText("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), {});
    EXPECT_GT(f.atlas().width, 256);
    EXPECT_NE(f.atlasGeneration(), generation);
    const TextLayout& after = cache.get(owner, f, first, {});
    EXPECT_EQ(cache.layoutsMade(), 2u);  // the stale layout was made again
    ASSERT_EQ(after.glyphs.size(), before.glyphs.size());
    EXPECT_NE(after.glyphs[0].u1, before.glyphs[0].u1);
    for (const PlacedGlyph& g : after.glyphs) EXPECT_GT(g.u1, g.u0);

    // Past the largest atlas it starts over with what is asked; what still does not fit keeps its advance.
    FontOptions tiny;
    tiny.initialAtlasSize = tiny.maxAtlasSize = 64;
    Font t(font.faces(), tiny);
    TextLayout crowded = layoutText(t, parseRichText("WWWWMMMM@@@@"), {});
    EXPECT_LT(crowded.glyphs.size(), 12u);
    EXPECT_GT(crowded.lines[0].width, 0);
}

TEST(TextMesh, LabelsAreLaidOutOnceUntilTheyChange) {
    World world;
    Node* node = world.createNode("label");
    node->makeRect();
    node->setSize({500, 300});
    auto* label = node->addComponent<TextLabel>();
    label->text = "Once upon a time";
    TextLayoutCache& cache = TextLayoutCache::shared();
    GraphicMesh mesh;
    buildTextMesh(*label, mesh);
    uint64_t made = cache.layoutsMade();
    ASSERT_EQ(mesh.quads.size(), 13u);
    ASSERT_NE(mesh.atlas, nullptr);
    EXPECT_EQ(mesh.atlas, &FontLibrary::shared().get("").atlas());

    // Colour is applied per frame, so a fading label is not laid out again.
    label->color = {1, 0, 0, 0.25f};
    buildTextMesh(*label, mesh);
    EXPECT_EQ(cache.layoutsMade(), made);
    ASSERT_EQ(mesh.quads.size(), 13u);
    EXPECT_EQ(mesh.quads[0].corners[0].color, label->color);

    struct Change {
        const char* what;
        void (*apply)(TextLabel&);
    };
    const Change changes[] = {
        {"text", [](TextLabel& l) { l.text = "Once upon a time."; }},
        {"size", [](TextLabel& l) { l.fontSize = 48; }},
        {"rect",
         [](TextLabel& l) {
             l.node()->setSize({200, 300});
         }},
        {"alignment", [](TextLabel& l) { l.alignment = TextAlign::BottomRight; }},
        {"line spacing", [](TextLabel& l) { l.lineSpacing = 1.5f; }},
        {"font", [](TextLabel& l) { l.font = "Comfortaa-Bold"; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply(*label);
        buildTextMesh(*label, mesh);
        EXPECT_EQ(cache.layoutsMade(), ++made);
        buildTextMesh(*label, mesh);
        EXPECT_EQ(cache.layoutsMade(), made);
    }
    // The glyphs lie inside the label's rect, which is centred on its pivot.
    Rect r = node->localRect();
    for (const Quad& q : mesh.quads)
        for (const Vertex2D& v : q.corners)
            EXPECT_TRUE(r.contains(v.position)) << v.position.x << "," << v.position.y;

    // A destroyed label's layout is dropped by a sweep.
    size_t before = cache.size();
    destroy(label);
    world.step();
    cache.sweep();
    EXPECT_EQ(cache.size(), before - 1);
}

}  // namespace
