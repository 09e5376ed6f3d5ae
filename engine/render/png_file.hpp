// PNG files. Writing RGBA pictures, quickly: rows filtered against the row
// above and deflated at a low level, which is several times faster than a
// thorough encoder for files barely larger. Screenshots and contact sheets
// go through it. Where zlib is not at hand (the web build), stb writes them.
//
// Reading them, from any bytes: readPngHeader() checks the signature and the
// header chunk (the size, up to kMaxPictureSide a side), decodePng() every
// chunk (whole, in order, passing its checksum) and then the pixels, with
// the decoder's memory held to what a picture of the declared size needs, so
// that a file's compressed data cannot make it allocate more. A file that is
// not a PNG, cut off, damaged or too big is an error naming it. Files are
// read through picture_file.hpp, which takes JPEG as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

/// The widest and tallest picture read (64 MB of RGBA at most); bigger ones are refused before
/// anything is decoded.
constexpr int kMaxPictureSide = 4096;
/// The biggest PNG file read: more than a picture of the greatest size needs, stored uncompressed.
constexpr size_t kMaxPictureFileBytes = size_t{160} << 20;

/// What a PNG's header chunk says.
struct PngHeader {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
};

/// Checks the signature and the header chunk at the start of `bytes`; false, with `error` set
/// ("NAME: why"), when they are not a PNG's or the picture is bigger than kMaxPictureSide.
bool readPngHeader(const uint8_t* bytes, size_t size, const std::string& name, PngHeader& out,
                   std::string& error);

struct PicturePixelsFree {
    void operator()(uint8_t* p) const;
};
/// A decoded picture: width * height RGBA8 pixels, rows from the top.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::unique_ptr<uint8_t[], PicturePixelsFree> rgba;
};

/// Decodes a whole PNG; false, with `error` set ("NAME: why"), when it cannot.
bool decodePng(const uint8_t* bytes, size_t size, const std::string& name, DecodedPicture& out,
               std::string& error);

struct PngOptions {
    bool bottomRowFirst = false;  // the rows come as GL reads them back
    bool opaque = false;          // every alpha written as 255
};

/// Writes `rgba` (4 bytes a pixel, rows from the top unless the options say otherwise) to `path`;
/// false, with `error` set, when it cannot.
bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error,
                  PngOptions options = {});

}  // namespace engine
