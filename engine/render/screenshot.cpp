/*
 * Reads a framebuffer back to the CPU and turns it into a top-down picture or a PNG file. readBack
 * binds the source and copies its rows bottom first; capture then flips them in memory, while save
 * hands them on unflipped and has the PNG writer deal with row order and alpha. Both stop early
 * without a GL context, and readBack leaves its framebuffer bound.
 */
#include "engine/render/screenshot.hpp"

#include <algorithm>
#include <cstring>

#include "engine/core/screen.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/png_file.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {

Color PixelImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

namespace {

// The pixels as GL reads them: bottom row first.
PixelImage readBack(RenderTexture* source) {
    PixelImage img;
    img.width = source ? source->width() : Screen::width();
    img.height = source ? source->height() : Screen::height();
    glBindFramebuffer(GL_FRAMEBUFFER, source ? source->framebuffer() : gpu::screenFramebuffer());
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    // Rows are packed without padding, as the width * 4 stride used elsewhere expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    return img;
}

}  // namespace

PixelImage Screenshot::capture(RenderTexture* source) {
    if (!gpu::hasContext()) return {};
    PixelImage img = readBack(source);
    // Pictures are stored top row first.
    size_t row = static_cast<size_t>(img.width) * 4;
    // Pairs close in from both ends: with 5 rows, 0 and 4 swap, then 1 and 3, and row 2 stays.
    for (int top = 0, bottom = img.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(img.rgba.begin() + top * row, img.rgba.begin() + (top + 1) * row,
                         img.rgba.begin() + bottom * row);
    return img;
}

bool Screenshot::writePng(const std::string& path, const PixelImage& image, std::string* error) {
    // The writer gets a bare pointer without a length, so the byte count is checked against the
    // size here.
    if (image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        if (error) *error = "nothing to write: no picture";
        return false;
    }
    return writePngFile(path, image.width, image.height, image.rgba.data(), error);
}

bool Screenshot::save(const std::string& path, std::string* error) {
    if (!gpu::hasContext()) {
        if (error) *error = "no GL context to read the screen from";
        return false;
    }
    PixelImage img = readBack(nullptr);
    // The screen is opaque; a camera that kept transparency must not punch holes into the file.
    return writePngFile(path, img.width, img.height, img.rgba.data(), error,
                        {.bottomRowFirst = true, .opaque = true});
}

}  // namespace engine
