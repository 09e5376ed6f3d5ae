// Writing RGBA pictures as PNG files, quickly: rows filtered against the row
// above and deflated at a low level, which is several times faster than a
// thorough encoder for files barely larger. Screenshots and contact sheets
// go through it. Where zlib is not at hand (the web build), stb writes them.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Writes `rgba` (rows from the top, 4 bytes a pixel) to `path`; false, with `error` set, when it
/// cannot.
bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error);

}  // namespace engine
