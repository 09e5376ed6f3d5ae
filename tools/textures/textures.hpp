// The effect textures the camera effects sample (cracks, vignette, rain, tape noise, water),
// made procedurally from fixed seeds so every build writes the same pixels.
// makeTexture(name) returns the RGBA image for one resource name; it writes no files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace story::textures {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row-major, top row first, 4 bytes a pixel

    std::uint8_t at(int x, int y, int channel) const {
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + channel];
    }
};

// The resource names this tool makes, in the order it makes them.
const std::vector<std::string>& textureNames();

// The image for one of textureNames(); an empty image (width 0) for any other name.
Image makeTexture(const std::string& name);

}  // namespace story::textures
