// Reading PNG files: every kind of PNG the decoder takes comes out as RGBA, and every damaged,
// foreign or oversized file is an error naming it, found before its pixels are allocated.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/picture_file.hpp"
#include "engine/render/png_file.hpp"
#include "engine/render/texture.hpp"
#include "tests/support/scratch_dir.hpp"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

void putBigEndian(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

Bytes chunk(const char* type, const Bytes& data) {
    Bytes b;
    b.reserve(12 + data.size());
    putBigEndian(b, static_cast<uint32_t>(data.size()));
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(type[i]));
    for (uint8_t v : data) b.push_back(v);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty())
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));  // null data restarts it
    putBigEndian(b, static_cast<uint32_t>(crc));
    return b;
}

Bytes header(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colourType = 6) {
    Bytes d;
    putBigEndian(d, w);
    putBigEndian(d, h);
    d.insert(d.end(), {depth, colourType, 0, 0, 0});
    return chunk("IHDR", d);
}

Bytes deflated(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

/// A PNG of these chunks, after the signature.
Bytes png(std::initializer_list<Bytes> chunks) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

/// The rows of a w x h RGBA picture, each after its filter byte ("none"), every byte `value`.
Bytes rows(size_t w, size_t h, uint8_t value = 0x80) {
    Bytes raw;
    for (size_t y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), w * 4, value);
    }
    return raw;
}

std::string seeds() { return std::string(STORY_SOURCE_DIR) + "/tests/fuzz/corpus/png/"; }

using Rgba = std::array<int, 4>;

struct GoodFile {
    const char* file;
    int width, height;
    std::function<Rgba(int x, int y)> pixel;
};

TEST(PngRead, EveryKindOfPngDecodesToRgba) {
    const Rgba palette[] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 0, 255}};
    const GoodFile files[] = {
        {"grey1_13x7.png", 13, 7,
         [](int x, int y) {
             const int v = (x + y) % 2 ? 255 : 0;
             return Rgba{v, v, v, 255};
         }},
        {"palette4_trns_10x6.png", 10, 6, [&](int x, int y) { return palette[(x / 2 + y) % 4]; }},
        // 16 bits a channel keep their high byte.
        {"rgb16_filters_9x8.png", 9, 8,
         [](int x, int y) {
             return Rgba{x * 4000 >> 8, y * 6000 >> 8, (65535 - x * 3000) >> 8, 255};
         }},
        {"grey_alpha8_12x5.png", 12, 5,
         [](int x, int y) {
             return Rgba{x * 20, x * 20, x * 20, 255 - y * 30};
         }},
        {"rgba8_interlaced_11x9.png", 11, 9,
         [](int x, int y) {
             return Rgba{x * 23 % 256, y * 28 % 256, x * y * 7 % 256, (x + y) % 3 ? 255 : 90};
         }},
    };
    for (const GoodFile& f : files) {
        SCOPED_TRACE(f.file);
        PictureHeader h;
        std::string error;
        ASSERT_TRUE(readPictureFileHeader(seeds() + f.file, h, error)) << error;
        EXPECT_EQ(h.width, f.width);
        EXPECT_EQ(h.height, f.height);
        DecodedPicture p;
        ASSERT_TRUE(readPictureFile(seeds() + f.file, p, error)) << error;
        ASSERT_EQ(p.width, f.width);
        ASSERT_EQ(p.height, f.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint8_t* px = p.rgba.get() + (static_cast<size_t>(y) * p.width + x) * 4;
                ASSERT_EQ((Rgba{px[0], px[1], px[2], px[3]}), f.pixel(x, y)) << x << ", " << y;
            }
    }
}

TEST(PngRead, WhatTheWriterWritesReadsBack) {
    const int w = 37, h = 21;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 97);
    const std::string path = testsupport::scratchDir("png") + "/written.png";
    std::string error;
    ASSERT_TRUE(writePngFile(path, w, h, rgba.data(), &error)) << error;
    DecodedPicture p;
    ASSERT_TRUE(readPictureFile(path, p, error)) << error;
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    EXPECT_EQ(std::memcmp(p.rgba.get(), rgba.data(), rgba.size()), 0);
}

// The pictures the story ships (8 bits, RGB or RGBA, not interlaced) are inflated a row at a time:
// every filter, in a stream split across many chunks, comes out as the pixels it was made from;
// an RGB picture with a transparent colour keeps it transparent.
TEST(PngRead, EveryRowFilterDecodesBackToItsPixels) {
    const size_t w = 7, h = 10;
    for (uint8_t colourType : {uint8_t{2}, uint8_t{6}}) {
        const size_t n = colourType == 6 ? 4 : 3, rowBytes = w * n;
        Bytes pixels(h * rowBytes);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + i / 11 * 5);
        Bytes raw;
        for (size_t y = 0; y < h; ++y) {
            const uint8_t filter = static_cast<uint8_t>(y % 5);
            raw.push_back(filter);
            for (size_t i = 0; i < rowBytes; ++i) {
                const int a = i >= n ? pixels[y * rowBytes + i - n] : 0,
                          b = y ? pixels[(y - 1) * rowBytes + i] : 0,
                          c = i >= n && y ? pixels[(y - 1) * rowBytes + i - n] : 0;
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
                raw.push_back(static_cast<uint8_t>(pixels[y * rowBytes + i] - predicted[filter]));
            }
        }
        const Bytes stream = deflated(raw);
        Bytes file = png({header(w, h, 8, colourType)});
        for (size_t at = 0; at < stream.size(); at += 7) {
            const Bytes piece(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 7));
            const Bytes c = chunk("IDAT", piece);
            file.insert(file.end(), c.begin(), c.end());
        }
        const Bytes end = chunk("IEND", {});
        file.insert(file.end(), end.begin(), end.end());
        DecodedPicture p;
        std::string error;
        ASSERT_TRUE(decodePng(file.data(), file.size(), "filters.png", p, error)) << error;
        for (size_t i = 0; i < w * h; ++i)
            for (size_t k = 0; k < 4; ++k)
                ASSERT_EQ(p.rgba[i * 4 + k], k < n ? pixels[i * n + k] : 255)
                    << "colour type " << int(colourType) << ", pixel " << i << ", channel " << k;
    }

    const Bytes keyed = png({header(2, 1, 8, 2), chunk("tRNS", {0, 10, 0, 20, 0, 30}),
                             chunk("IDAT", deflated({0, 10, 20, 30, 1, 2, 3})), chunk("IEND", {})});
    DecodedPicture p;
    std::string error;
    ASSERT_TRUE(decodePng(keyed.data(), keyed.size(), "keyed.png", p, error)) << error;
    EXPECT_EQ(p.rgba[3], 0) << "the keyed colour is transparent";
    EXPECT_EQ(p.rgba[7], 255);
}

struct BadFile {
    const char* name;
    Bytes bytes;
    const char* says;
};

std::vector<BadFile> badFiles() {
    const Bytes good = png({header(4, 3), chunk("IDAT", deflated(rows(4, 3))), chunk("IEND", {})});
    Bytes flippedPixels = good;
    flippedPixels[good.size() - 20] ^= 0x01;  // inside the pixel data; its checksum as it was
    Bytes badHeaderSum = good;
    badHeaderSum[29] ^= 0xFF;
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const Bytes garbage(64, 0x5A);
    Bytes cutShort = deflated(rows(4, 3));
    cutShort.resize(cutShort.size() / 2);
    Bytes afterTheEnd = png({header(4, 3), chunk("IDAT", cutShort), chunk("IEND", {})});
    afterTheEnd.insert(afterTheEnd.end(), {0x7f, 0xff, 0, 0, 'I', 'D', 'A', 'T', 1, 2, 3, 4, 5, 6, 7, 8});
    return {
        {"empty.png", {}, "empty file"},
        {"words.png", text, "not a PNG file"},
        {"signature_only.png", Bytes(good.begin(), good.begin() + 8),
         "truncated: the header chunk is cut off"},
        // The header says what the pixels would cost: refused before any is decoded.
        {"huge.png", png({header(16384, 16384), chunk("IDAT", deflated(rows(4, 3))), chunk("IEND", {})}),
         "too big: 16384 x 16384 pixels; pictures are at most 4096 x 4096"},
        {"wide.png", png({header(5000, 1), chunk("IDAT", deflated(rows(4, 3))), chunk("IEND", {})}),
         "too big: 5000 x 1"},
        {"no_pixels.png", png({header(0, 3), chunk("IEND", {})}), "a picture of no pixels"},
        {"rgb4.png", png({header(4, 3, 4, 2), chunk("IEND", {})}),
         "unknown kind of PNG (colour type 2, 4 bits)"},
        {"header_sum.png", badHeaderSum, "the 'IHDR' chunk fails its checksum"},
        {"pixels_sum.png", flippedPixels, "the 'IDAT' chunk fails its checksum"},
        {"cut_in_pixels.png", Bytes(good.begin(), good.begin() + 45),
         "truncated: the 'IDAT' chunk is cut off"},
        {"no_end.png", Bytes(good.begin(), good.end() - 12), "truncated: a chunk is cut off"},
        {"no_data.png", png({header(4, 3), chunk("IEND", {})}), "no pixel data"},
        {"header_not_first.png", png({chunk("CgBI", {0, 0, 0, 0}), header(4, 3)}),
         "header chunk is not first"},
        {"unknown_critical.png",
         png({header(4, 3), chunk("ABCD", {}), chunk("IDAT", deflated(rows(4, 3))), chunk("IEND", {})}),
         "unsupported: a 'ABCD' chunk"},
        {"split_pixels.png",
         png({header(4, 3), chunk("IDAT", {}), chunk("tEXt", {'a', 0}), chunk("IDAT", deflated(rows(4, 3))),
              chunk("IEND", {})}),
         "split by other chunks"},
        {"no_palette.png", png({header(4, 3, 8, 3), chunk("IDAT", deflated(rows(1, 3))), chunk("IEND", {})}),
         "a palette picture without a palette"},
        {"long_palette.png",
         png({header(4, 3, 2, 3), chunk("PLTE", Bytes(15, 0)), chunk("IDAT", deflated(rows(1, 3))),
              chunk("IEND", {})}),
         "the palette chunk is not a palette"},
        {"garbage_pixels.png", png({header(4, 3), chunk("IDAT", garbage), chunk("IEND", {})}), "damaged: "},
        {"too_few_pixels.png", png({header(4, 3), chunk("IDAT", deflated(rows(4, 2))), chunk("IEND", {})}),
         "damaged: "},
        // The pixel data stops short, and after the end comes what looks like a chunk of more data
        // far longer than the file: it is not read.
        {"more_after_the_end.png", afterTheEnd, "damaged: the pixel data ends before the last row"},
        // 16 x 16 pixels declared, their data inflating to 64 MB: a few kilobytes that would
        // make the decoder take far more memory than the picture needs.
        {"inflates_to_more.png",
         png({header(16, 16), chunk("IDAT", deflated(Bytes(64 << 20, 0))), chunk("IEND", {})}),
         "the pixel data inflates to more than the picture holds"},
    };
}

// Empty pixel data chunks are allowed anywhere in the run, the first one included (where the
// decoder would copy nothing into a buffer it has not made yet), and bytes may follow the end.
TEST(PngRead, EmptyPixelDataChunksAreSkipped) {
    const Bytes data = deflated(rows(4, 3, 0x40));
    Bytes b = png({header(4, 3), chunk("IDAT", {}), chunk("IDAT", Bytes(data.begin(), data.begin() + 5)),
                   chunk("IDAT", {}), chunk("IDAT", Bytes(data.begin() + 5, data.end())), chunk("IEND", {})});
    b.insert(b.end(), 20, '$');  // bytes after the end chunk are no chunk
    DecodedPicture p;
    std::string error;
    ASSERT_TRUE(decodePng(b.data(), b.size(), "empty_chunks.png", p, error)) << error;
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 3);
    for (int i = 0; i < 4 * 3 * 4; ++i) ASSERT_EQ(p.rgba[i], 0x40) << i;
}

TEST(PngRead, BadFilesAreClearErrorsNamingTheFile) {
    for (const BadFile& f : badFiles()) {
        SCOPED_TRACE(f.name);
        DecodedPicture p;
        std::string error;
        EXPECT_FALSE(decodePng(f.bytes.data(), f.bytes.size(), f.name, p, error));
        EXPECT_EQ(error.rfind(std::string(f.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(f.says), std::string::npos) << error;
        EXPECT_FALSE(p.rgba);
    }
}

TEST(PngRead, ATextureOfABadFileIsAnErrorNamingIt) {
    const std::string path = testsupport::scratchDir("png") + "/huge.png";
    const Bytes huge = png({header(16384, 16384), chunk("IDAT", deflated(rows(4, 3))), chunk("IEND", {})});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(huge.data()), huge.size());
    for (PictureDecoding when :
         {PictureDecoding::AtLoad, PictureDecoding::Ahead, PictureDecoding::WhenDrawn}) {
        Texture::setPictureDecoding(when);
        std::string error;
        EXPECT_EQ(Texture::load(path, &error), nullptr);
        EXPECT_NE(error.find(path + ": too big"), std::string::npos) << error;
    }
    Texture::setPictureDecoding(PictureDecoding::AtLoad);
}

}  // namespace
