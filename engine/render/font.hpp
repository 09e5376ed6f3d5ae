// Fonts: TrueType faces rasterised on demand into one glyph atlas per font.
// A Font is a stack of faces (the story's face first, then a fallback); a glyph the first face lacks
// comes from the next, and one no face has is drawn as a replacement mark. Get fonts by name from a
// FontLibrary. The atlas is CPU pixels only: the batcher uploads atlas() whenever its revision moves.
// Faces are trusted content (assets and system fonts): files that are not fonts or are cut short are
// refused, but a deliberately malformed font is not defended against.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/quad.hpp"

namespace engine {

/// Decodes UTF-8; every byte of a malformed sequence becomes U+FFFD, so any input decodes.
std::u32string decodeUtf8(std::string_view text);

struct FontOptions {
    /// Em size in atlas pixels that glyphs are rasterised at; text drawn larger turns soft.
    float basePixelSize = 64;
    /// Oversampling in both directions, for sharper glyphs at fractional positions and scales.
    int oversample = 2;
    int initialAtlasSize = 1024;
    /// The atlas doubles up to this side; past it, it is cleared and refilled with what is asked.
    int maxAtlasSize = 4096;
    /// Empty pixels around each glyph so filtering never bleeds into a neighbour. The atlas is
    /// mip-mapped and small text reads its smaller levels, where a gap of p pixels is p / 2^k:
    /// 8 keeps text drawn down to an eighth of the atlas size clean.
    int padding = 8;
};

/// One TrueType face, loaded from a file and shared by every font that uses it.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    /// Null, with the reason in *error, when the file is unreadable or not a TrueType font.
    static std::shared_ptr<FontFace> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<FontFace> fromMemory(std::vector<unsigned char> data, std::string name,
                                                std::string* error = nullptr);

    const std::string& name() const { return name_; }
    /// The face's glyph index for a codepoint; 0 when the face has none.
    int glyphIndex(char32_t codepoint) const;
    bool hasGlyph(char32_t codepoint) const { return glyphIndex(codepoint) != 0; }

private:
    friend class Font;
    struct Impl;
    FontFace();
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

/// Vertical metrics in ems (multiply by the font size); descent is negative, y grows upwards.
struct LineMetrics {
    float ascent = 0.8f;
    float descent = -0.2f;
    float lineGap = 0;
    float height() const { return ascent - descent + lineGap; }
};

/// Where a glyph lies in the atlas and how it sits on the pen position.
struct Glyph {
    /// Atlas pixels, row 0 first: [x0, x1) x [y0, y1).
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    /// Bitmap box relative to the pen on the baseline, in ems, y upwards (top > bottom).
    float left = 0, top = 0, right = 0, bottom = 0;
    /// Pen advance in ems.
    float advance = 0;
    /// Index of the face in the font's stack that drew it, and the glyph in that face; -1 for none.
    int face = -1;
    int index = 0;
    /// Whether the glyph leaves marks (a space does not).
    bool inked = false;
};

class Font {
public:
    /// Faces in order of preference. A font without faces draws nothing but still lays out.
    explicit Font(std::vector<std::shared_ptr<FontFace>> faces, FontOptions options = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontOptions& options() const { return options_; }
    const std::vector<std::shared_ptr<FontFace>>& faces() const { return faces_; }
    /// Line metrics of the first face.
    const LineMetrics& metrics() const { return metrics_; }

    /// Makes sure these glyphs are in the atlas, packing the missing ones in one go. Call it before
    /// reading glyphs for a layout: the atlas may grow or be refilled meanwhile (see atlasGeneration()).
    void prepare(const std::u32string& codepoints);
    /// A glyph, packed on demand. The reference stays valid until the next prepare() or glyph().
    const Glyph& glyph(char32_t codepoint);
    /// Extra advance in ems between two glyphs of the same face (usually negative); 0 across faces.
    float kerning(const Glyph& left, const Glyph& right);

    /// The atlas: white pixels with glyph coverage as alpha. Its revision moves whenever pixels change;
    /// its size grows (same uid, new width and height) when glyphs no longer fit.
    const AtlasImage& atlas() const { return atlas_; }
    /// Coverage (0-255) of one atlas pixel.
    uint8_t coverage(int x, int y) const {
        size_t at = static_cast<size_t>(y) * static_cast<size_t>(atlas_.width) + static_cast<size_t>(x);
        return atlas_.rgba[at * 4 + 3];
    }
    /// Changes whenever glyphs move (the atlas grew or was refilled): layouts made before are stale.
    uint32_t atlasGeneration() const { return generation_; }
    /// Number of glyphs in the atlas.
    size_t glyphCount() const { return glyphs_.size(); }

private:
    struct Packer;
    struct Request {
        char32_t codepoint;
        int face;
        int index;
    };
    Request choose(char32_t codepoint) const;
    bool packAll(const std::vector<Request>& requests);
    void resetAtlas(int size);

    FontOptions options_;
    std::vector<std::shared_ptr<FontFace>> faces_;
    LineMetrics metrics_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kerning_;
    Glyph none_;
    std::unique_ptr<Packer> packer_;
    AtlasImage atlas_;
    std::vector<uint8_t> scratch_;  // one glyph's coverage while it is rasterised
    uint32_t generation_ = 0;
};

/// Fonts by the names labels give: "" is the story's default (Comfortaa Regular), "Comfortaa-Bold"
/// names a file stem. Files are looked for under the assets' fonts folder, then among the system's
/// fonts. Every font falls back to DejaVu Sans; an unknown name gives the default font.
class FontLibrary {
public:
    explicit FontLibrary(FontOptions options = {});
    ~FontLibrary();
    /// The library buildTextMesh draws from; it lives as long as the program.
    static FontLibrary& shared();

    Font& get(const std::string& name);
    /// The file a font name resolves to, or "" when there is none (for validating scene data).
    /// Names are resource names: no absolute paths and no "..".
    std::string resolve(const std::string& name) const;

    static constexpr const char* defaultName = "Comfortaa-Regular";
    static constexpr const char* fallbackName = "DejaVuSans";

private:
    std::shared_ptr<FontFace> face(const std::string& path);
    FontOptions options_;
    std::map<std::string, std::unique_ptr<Font>> fonts_;  // by file
    std::map<std::string, Font*> byName_;
    std::map<std::string, std::shared_ptr<FontFace>> faces_;
};

}  // namespace engine
