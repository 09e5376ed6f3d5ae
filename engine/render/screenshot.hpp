// Reading frames back: the screen (the final frame, after every camera and
// effect) or a render texture, as RGBA pixels with rows from the top, and
// saving the screen as a PNG. Call after the frame rendered and before the
// window presents it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class RenderTexture;

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
    /// The pixel at (x, y), y from the top, as a colour; clear outside the picture.
    Color at(int x, int y) const;
};

class Screenshot {
public:
    /// The screen's pixels (or a render texture's), rows from the top; empty without a context.
    static PixelImage capture(RenderTexture* source = nullptr);
    /// Captures the screen and writes it as a PNG; false, with `error` set, when it cannot.
    static bool save(const std::string& path, std::string* error = nullptr);
    static bool writePng(const std::string& path, const PixelImage& image, std::string* error = nullptr);
};

}  // namespace engine
