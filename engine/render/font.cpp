/*
 * Turns text into code points and font files into glyphs packed in one atlas per font.
 * FontLibrary::get maps a name to a file, loads its face once and hands out a Font that stacks
 * that face with a fallback. Font::prepare picks a face and glyph for each new code point, and
 * packAll measures, places and rasterises them; when they do not fit, the atlas is reset, larger
 * if it may still grow, and refilled. A reset drops the glyph positions, so generation_ moves with
 * it, while the atlas revision tells of changed pixels.
 */
#include "engine/render/font.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/assets.hpp"

// Both libraries are compiled here, privately, so no other file's copy can clash with ours.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

// The lead byte gives the length, the first payload bits and the smallest value that length may
// carry. E2 82 AC starts as 2, becomes 0x82, then 0x20AC. C0 80 decodes to 0, below its minimum of
// 0x80, so it yields two U+FFFD, one for each byte.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0, n = text.size();
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        size_t len = 0;
        char32_t min = 0;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, len = 2, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, len = 3, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, len = 4, min = 0x10000;
        }
        bool ok = len > 0;
        for (size_t k = 1; ok && k < len; ++k) {
            if (!cont(i + k))
                ok = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += len;
        } else {
            out.push_back(0xFFFD);
            // Stepping one byte, not len, keeps a valid character that follows a broken lead: E2
            // 41 gives U+FFFD and then A.
            ++i;
        }
    }
    return out;
}

// ---- faces

struct FontFace::Impl {
    // info points into this buffer, so it must stay unchanged for as long as the face lives.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emScale = 0;  // font units to ems
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
FontFace::~FontFace() = default;

namespace {

uint32_t readU32(const std::vector<unsigned char>& d, size_t at) {
    return (uint32_t(d[at]) << 24) | (uint32_t(d[at + 1]) << 16) | (uint32_t(d[at + 2]) << 8) | d[at + 3];
}
uint16_t readU16(const std::vector<unsigned char>& d, size_t at) {
    return static_cast<uint16_t>((d[at] << 8) | d[at + 1]);
}

// stb_truetype trusts every offset in the file; check that the table directory and the tables it
// lists lie inside the data, so a truncated or foreign file is refused instead of read past its end.
bool checkDirectory(const std::vector<unsigned char>& d, size_t start, std::string& why) {
    // The header takes 12 bytes and each directory entry 16; testing both sizes before reading
    // keeps the reads inside the data.
    if (start + 12 > d.size()) return why = "too short for a font", false;
    uint32_t tag = readU32(d, start);
    if (tag != 0x00010000 && tag != 0x74727565 /*true*/ && tag != 0x4F54544F /*OTTO*/)
        return why = "not a TrueType or OpenType font", false;
    size_t tables = readU16(d, start + 4);
    if (start + 12 + tables * 16 > d.size()) return why = "table directory cut short", false;
    for (size_t t = 0; t < tables; ++t) {
        size_t entry = start + 12 + t * 16;
        // Held in 64 bits, so the sum of two 32-bit values cannot wrap around and pass the test.
        uint64_t offset = readU32(d, entry + 8), length = readU32(d, entry + 12);
        if (offset + length > d.size()) return why = "a table lies past the end of the file", false;
    }
    return true;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::fromMemory(std::vector<unsigned char> data, std::string name,
                                               std::string* error) {
    std::string why;
    size_t start = 0;
    if (data.size() >= 12 && readU32(data, 0) == 0x74746366 /*ttcf*/) {
        if (data.size() < 16)
            why = "collection header cut short";
        else
            start = readU32(data, 12);  // the first face of a collection
    }
    std::shared_ptr<FontFace> face(new FontFace());
    face->name_ = std::move(name);
    // The bytes move into the face before parsing, because stbtt_InitFont keeps a pointer to them.
    face->impl_->data = std::move(data);
    const auto& d = face->impl_->data;
    if (why.empty() && checkDirectory(d, start, why) &&
        stbtt_InitFont(&face->impl_->info, d.data(), static_cast<int>(start)) == 0)
        why = "the font's tables are incomplete";
    if (!why.empty()) {
        if (error) *error = face->name_ + ": " + why;
        return nullptr;
    }
    // One over the units per em: with 1000 units per em, an advance of 600 becomes 0.6 em.
    face->impl_->emScale = stbtt_ScaleForMappingEmToPixels(&face->impl_->info, 1);
    return face;
}

std::shared_ptr<FontFace> FontFace::load(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error) *error = path + ": cannot be opened";
        return nullptr;
    }
    std::vector<unsigned char> data;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + got);
    std::fclose(f);
    return fromMemory(std::move(data), path, error);
}

int FontFace::glyphIndex(char32_t codepoint) const {
    if (codepoint > 0x10FFFF) return 0;
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
}

// ---- fonts

struct Font::Packer {
    // The context keeps pointers into nodes, so nodes may only be resized together with a new
    // stbrp_init_target.
    stbrp_context context{};
    std::vector<stbrp_node> nodes;
};

Font::Font(std::vector<std::shared_ptr<FontFace>> faces, FontOptions options)
    : options_(options), packer_(std::make_unique<Packer>()) {
    // Null faces are dropped, so a caller may pass one that failed to load; face indices in glyphs
    // refer to this filtered stack.
    for (auto& f : faces)
        if (f) faces_.push_back(std::move(f));
    options_.basePixelSize = std::max(options_.basePixelSize, 4.0f);
    options_.oversample = std::clamp(options_.oversample, 1, 8);
    options_.padding = std::max(options_.padding, 1);
    options_.maxAtlasSize = std::max(options_.maxAtlasSize, 64);
    // Comes after maxAtlasSize is settled, since clamp needs a lower bound that does not exceed
    // the upper.
    options_.initialAtlasSize = std::clamp(options_.initialAtlasSize, 64, options_.maxAtlasSize);
    if (!faces_.empty()) {
        const FontFace::Impl& f = *faces_[0]->impl_;
        int ascent, descent, gap;
        stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
        if (ascent - descent > 0) metrics_ = {ascent * f.emScale, descent * f.emScale, gap * f.emScale};
    }
    none_.advance = 0.5f;
    resetAtlas(options_.initialAtlasSize);
    generation_ = 0;
}

Font::~Font() = default;

// Starts an empty square atlas and forgets the packed glyphs, so the caller must pack again what
// is still needed. Kerning is kept, as it depends on the faces and not on atlas positions.
void Font::resetAtlas(int size) {
    atlas_.width = atlas_.height = size;
    atlas_.rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
    // Only alpha is cleared; the colour stays white, so filtering at a glyph's edge does not
    // darken it.
    for (size_t i = 3; i < atlas_.rgba.size(); i += 4) atlas_.rgba[i] = 0;
    ++atlas_.revision;
    int pad = options_.padding;
    packer_->nodes.assign(static_cast<size_t>(size), stbrp_node{});
    // The packing area is one padding smaller than the atlas, and packAll puts each bitmap one
    // padding into its rectangle. With size 1024 and padding 8, bitmaps lie between 8 and 1016,
    // which leaves a gap on all four sides. Having at least as many nodes as the area is wide lets
    // stb_rect_pack work without rounding widths up.
    stbrp_init_target(&packer_->context, size - pad, size - pad, packer_->nodes.data(),
                      static_cast<int>(packer_->nodes.size()));
    glyphs_.clear();
    ++generation_;
}

// Tries the faces in stack order; glyph index 0 means the face lacks it. The request keeps the
// code point that was asked for even when a mark stands in, so the substitute is cached under that
// code point.
Font::Request Font::choose(char32_t codepoint) const {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (int g = faces_[i]->glyphIndex(codepoint)) return {codepoint, static_cast<int>(i), g};
    // No face has it: show that something is missing rather than nothing.
    for (char32_t mark : {char32_t(0xFFFD), char32_t('?')})
        for (size_t i = 0; i < faces_.size(); ++i)
            if (int g = faces_[i]->glyphIndex(mark)) return {codepoint, static_cast<int>(i), g};
    if (!faces_.empty()) return {codepoint, 0, 0};  // the face's own missing-glyph box
    return {codepoint, -1, 0};
}

// Works in two passes: measure the requests and pack their rectangles together, then rasterise and
// record. If they do not all fit, it returns false before touching pixels or glyphs_. The packer
// may by then have given space to some of them, so prepare follows a failed batch with a reset.
bool Font::packAll(const std::vector<Request>& requests) {
    const float base = options_.basePixelSize;
    const int os = options_.oversample, pad = options_.padding;
    struct Item {
        Request request;
        Glyph glyph;
        int boxX0 = 0, boxY0 = 0, w = 0, h = 0;
    };
    std::vector<Item> items;
    std::vector<stbrp_rect> rects;
    items.reserve(requests.size());
    for (const Request& r : requests) {
        Item item{r, {}};
        item.glyph.face = r.face;
        item.glyph.index = r.index;
        if (r.face < 0) {
            item.glyph = none_;
            items.push_back(item);
            continue;
        }
        const FontFace::Impl& f = *faces_[static_cast<size_t>(r.face)]->impl_;
        int advance, lsb;
        stbtt_GetGlyphHMetrics(&f.info, r.index, &advance, &lsb);
        item.glyph.advance = advance * f.emScale;
        if (!stbtt_IsGlyphEmpty(&f.info, r.index)) {
            float scale = base * f.emScale * static_cast<float>(os);
            int x1, y1;
            stbtt_GetGlyphBitmapBoxSubpixel(&f.info, r.index, scale, scale, 0, 0, &item.boxX0, &item.boxY0,
                                            &x1, &y1);
            if (x1 > item.boxX0 && y1 > item.boxY0) {
                // The prefilter smears the bitmap over os - 1 more pixels.
                item.w = x1 - item.boxX0 + os - 1;
                item.h = y1 - item.boxY0 + os - 1;
                stbrp_rect rect{};
                // The index this item is about to take. Blank glyphs get no rectangle, so
                // positions in rects and items can differ.
                rect.id = static_cast<int>(items.size());
                rect.w = item.w + pad;
                rect.h = item.h + pad;
                rects.push_back(rect);
            }
        }
        items.push_back(item);
    }
    if (!rects.empty() && !stbrp_pack_rects(&packer_->context, rects.data(), static_cast<int>(rects.size())))
        return false;

    for (const stbrp_rect& rect : rects) {
        Item& item = items[static_cast<size_t>(rect.id)];
        const FontFace::Impl& f = *faces_[static_cast<size_t>(item.request.face)]->impl_;
        int x = rect.x + pad, y = rect.y + pad;
        float scale = base * f.emScale * static_cast<float>(os);
        float subX = 0, subY = 0;
        scratch_.assign(static_cast<size_t>(item.w) * static_cast<size_t>(item.h), 0);
        // subX and subY receive the shift the filter causes, which the offsets below take into
        // account.
        stbtt_MakeGlyphBitmapSubpixelPrefilter(&f.info, scratch_.data(), item.w, item.h, item.w, scale, scale,
                                               0, 0, os, os, &subX, &subY, item.request.index);
        for (int row = 0; row < item.h; ++row) {
            uint8_t* dst = &atlas_.rgba[(static_cast<size_t>(y + row) * static_cast<size_t>(atlas_.width) +
                                         static_cast<size_t>(x)) *
                                            4 +
                                        3];
            const uint8_t* src = &scratch_[static_cast<size_t>(row) * static_cast<size_t>(item.w)];
            for (int col = 0; col < item.w; ++col) dst[col * 4] = src[col];
        }
        Glyph& g = item.glyph;
        g.x0 = x, g.y0 = y, g.x1 = x + item.w, g.y1 = y + item.h;
        float inv = 1.0f / static_cast<float>(os);
        // Bitmap offsets in base pixels (y down), then in ems with y up.
        g.left = (item.boxX0 * inv + subX) / base;
        // With boxX0 4, w 41, oversample 2, subX -0.25 and base 64, left is (2 - 0.25) / 64 =
        // 0.027 and right is (22.5 - 0.25) / 64 = 0.348.
        g.right = ((item.boxX0 + item.w) * inv + subX) / base;
        g.top = -(item.boxY0 * inv + subY) / base;
        g.bottom = -((item.boxY0 + item.h) * inv + subY) / base;
        g.inked = true;
    }
    for (Item& item : items) glyphs_[item.request.codepoint] = item.glyph;
    if (!rects.empty()) ++atlas_.revision;
    return true;
}

void Font::prepare(const std::u32string& codepoints) {
    std::vector<Request> fresh;
    for (char32_t cp : codepoints) {
        if (glyphs_.count(cp)) continue;
        bool seen = false;
        for (const Request& r : fresh) seen = seen || r.codepoint == cp;
        if (!seen) fresh.push_back(choose(cp));
    }
    // When the new glyphs fit, the existing ones keep their places and the generation does not
    // move.
    if (fresh.empty() || packAll(fresh)) return;

    // Out of room: grow and pack everything again, the glyphs we had and the new ones.
    std::vector<Request> all = fresh;
    // Must be copied before resetAtlas clears glyphs_.
    for (const auto& [cp, g] : glyphs_) all.push_back({cp, g.face, g.index});
    int size = atlas_.width;
    while (size < options_.maxAtlasSize) {
        // 1024 goes to 2048, then 4096. The min keeps an uneven start within the limit: 1000 with
        // a limit of 3000 goes to 2000, then 3000.
        size = std::min(size * 2, options_.maxAtlasSize);
        resetAtlas(size);
        if (packAll(all)) return;
    }
    // Even the largest atlas is full: start it over with what is asked for now, one glyph at a time
    // so that whatever does not fit still gets its advance and the text keeps its shape.
    resetAtlas(options_.maxAtlasSize);
    // Built from all of codepoints and not just the fresh ones, since the reset also threw out
    // those already packed.
    std::u32string asked;
    for (char32_t cp : codepoints)
        if (asked.find(cp) == std::u32string::npos) asked.push_back(cp);
    for (char32_t cp : asked) {
        Request r = choose(cp);
        if (!packAll({r})) {
            // Face -1 and no ink come from none_, so this entry draws nothing and takes no
            // kerning, yet it gets the glyph's real advance. It counts as known until the next
            // reset.
            Glyph g = none_;
            if (r.face >= 0) {
                const FontFace::Impl& f = *faces_[static_cast<size_t>(r.face)]->impl_;
                int advance, lsb;
                stbtt_GetGlyphHMetrics(&f.info, r.index, &advance, &lsb);
                g.advance = advance * f.emScale;
            }
            glyphs_[cp] = g;
        }
    }
}

const Glyph& Font::glyph(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return it->second;
    prepare(std::u32string(1, codepoint));
    // prepare leaves an entry for every code point it is given, packed or not, so this lookup
    // finds one.
    it = glyphs_.find(codepoint);
    return it != glyphs_.end() ? it->second : none_;
}

float Font::kerning(const Glyph& left, const Glyph& right) {
    if (left.face < 0 || left.face != right.face) return 0;
    // Face, left and right index sit in separate bit fields: TrueType glyph indices fit in 16
    // bits, so fields of 20 do not overlap. Order matters, as AV and VA are different pairs.
    uint64_t key = (uint64_t(uint32_t(left.face)) << 40) | (uint64_t(uint32_t(left.index)) << 20) |
                   uint64_t(uint32_t(right.index));
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    const FontFace::Impl& f = *faces_[static_cast<size_t>(left.face)]->impl_;
    float k = stbtt_GetGlyphKernAdvance(&f.info, left.index, right.index) * f.emScale;
    kerning_.emplace(key, k);
    return k;
}

// ---- library

namespace {

bool fileExists(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// A font name comes from scene data: it may name a file below the assets, never one elsewhere.
bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // The bound includes name.size() so that a trailing slash shows up as an empty last part: for
    // "a/" the second round starts at 2 and refuses the name.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return name.find('\0') == std::string::npos;
}

const char* const systemFontDirs[] = {"/usr/share/fonts/truetype/comfortaa",
                                      "/usr/share/fonts/truetype/dejavu"};

}  // namespace

FontLibrary::FontLibrary(FontOptions options) : options_(options) {}
FontLibrary::~FontLibrary() = default;

FontLibrary& FontLibrary::shared() {
    static FontLibrary library;
    return library;
}

std::string FontLibrary::resolve(const std::string& name) const {
    std::string stem = name.empty() ? defaultName : name;
    if (!safeName(stem)) return "";
    for (const std::string& s : {stem, stem + "-Regular"}) {
        for (const std::string& path : {Assets::path(s + ".ttf"), Assets::path("fonts/" + s + ".ttf")})
            if (fileExists(path)) return path;
        std::string file = s.substr(s.rfind('/') + 1) + ".ttf";  // npos + 1 is 0
        for (const char* dir : systemFontDirs)
            if (fileExists(std::string(dir) + "/" + file)) return std::string(dir) + "/" + file;
    }
    return "";
}

// A failed load is cached as null, so a bad file is not read again.
std::shared_ptr<FontFace> FontLibrary::face(const std::string& path) {
    auto it = faces_.find(path);
    if (it != faces_.end()) return it->second;
    std::shared_ptr<FontFace> f = path.empty() ? nullptr : FontFace::load(path);
    faces_[path] = f;
    return f;
}

// Names that resolve to the same file share one Font, because fonts_ is keyed by path. byName_ can
// hold plain pointers since each Font lives on the heap and is not removed from fonts_ while the
// library exists.
Font& FontLibrary::get(const std::string& name) {
    auto known = byName_.find(name);
    if (known != byName_.end()) return *known->second;
    std::string path = resolve(name);
    std::shared_ptr<FontFace> primary = face(path);
    Font* font = nullptr;
    if (!primary && !name.empty()) {
        // Recurses just once, because the empty name takes the other branch even when the default
        // file is missing.
        font = &get("");
    } else {
        auto owned = fonts_.find(path);
        if (owned == fonts_.end()) {
            std::string fallbackPath = resolve(fallbackName);
            std::vector<std::shared_ptr<FontFace>> faces{primary};
            if (fallbackPath != path) faces.push_back(face(fallbackPath));
            owned = fonts_.emplace(path, std::make_unique<Font>(std::move(faces), options_)).first;
        }
        font = owned->second.get();
    }
    byName_[name] = font;
    return *font;
}

}  // namespace engine
