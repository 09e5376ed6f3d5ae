// Mip levels made on the CPU: each level halves the one above (rounding down, at least one pixel),
// every pixel the average of the two by two block above it (of what of the block lies inside, on an
// odd edge), down to 1 x 1. A software rasteriser makes them no better on the GL, and far slower
// there: its blits compile code of their own on every run. Pure bytes, so a worker may run it.
//   std::vector<MipLevel> levels = halvedLevels(w, h, rgba);   // levels 1, 2, ... of the picture
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// The level below a w x h RGBA8 picture.
MipLevel halveLevel(int width, int height, const uint8_t* rgba);
/// Every level below the picture (none for a 1 x 1 one), largest first.
std::vector<MipLevel> halvedLevels(int width, int height, const uint8_t* rgba);
/// The bytes of a w x h RGBA8 picture with every level below it.
size_t mippedBytes(int width, int height);

}  // namespace engine
