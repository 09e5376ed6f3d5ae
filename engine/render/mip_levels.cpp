/*
 * Shrinks RGBA8 pictures by halves and adds up what the levels take. halvedLevels feeds each
 * result of halveLevel into the next call until both sides are 1. mippedBytes walks the same sizes
 * without pixels, so its rounding must stay equal to halveLevel's.
 */
#include "engine/render/mip_levels.hpp"

#include <algorithm>

namespace engine {

MipLevel halveLevel(int width, int height, const uint8_t* rgba) {
    MipLevel out;
    out.width = std::max(width / 2, 1);
    out.height = std::max(height / 2, 1);
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < out.height; ++y) {
        // The clamp matters for a side of 1, whose only row is read twice. Height 5 gives rows 0-1
        // and 2-3.
        const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        const uint8_t* a = rgba + static_cast<size_t>(y0) * row;
        const uint8_t* b = rgba + static_cast<size_t>(y1) * row;
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4;
        for (int x = 0; x < out.width; ++x) {
            const size_t x0 = static_cast<size_t>(std::min(2 * x, width - 1)) * 4;
            const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * 4;
            // Adding 2 rounds to nearest: a sum of 10 gives 3, not 2.
            for (size_t c = 0; c < 4; ++c)
                dst[static_cast<size_t>(x) * 4 + c] =
                    static_cast<uint8_t>((a[x0 + c] + a[x1 + c] + b[x0 + c] + b[x1 + c] + 2) / 4);
        }
    }
    return out;
}

std::vector<MipLevel> halvedLevels(int width, int height, const uint8_t* rgba) {
    std::vector<MipLevel> levels;
    while (width > 1 || height > 1) {
        levels.push_back(halveLevel(width, height, rgba));
        width = levels.back().width;
        height = levels.back().height;
        // Taken afresh after each push; the next halveLevel reads it before the vector can grow.
        rgba = levels.back().rgba.data();
    }
    return levels;
}

// For 4 x 2: 32 + 8 + 4 = 44 bytes.
size_t mippedBytes(int w, int h) {
    size_t bytes = 0;
    for (;;) {
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        if (w <= 1 && h <= 1) return bytes;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

}  // namespace engine
