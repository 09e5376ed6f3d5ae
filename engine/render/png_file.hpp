// Writing RGBA pictures as PNG files, quickly: rows filtered against the row
// above and deflated at a low level, which is several times faster than a
// thorough encoder for files barely larger. Screenshots and contact sheets
// go through it. Where zlib is not at hand (the web build), stb writes them.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct PngOptions {
    bool bottomRowFirst = false;  // the rows come as GL reads them back
    bool opaque = false;          // every alpha written as 255
};

/// Writes `rgba` (4 bytes a pixel, rows from the top unless the options say otherwise) to `path`;
/// false, with `error` set, when it cannot.
bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error,
                  PngOptions options = {});

}  // namespace engine
