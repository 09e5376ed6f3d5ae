// story_bleed IN.png OUT.png: the art step after drawing a picture. Reads IN, colours the
// transparent pixels around what is visible (tools/art/picture_bleed.hpp) and writes OUT; a
// picture with nothing transparent is written as it came.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/art/compact_png.hpp"
#include "tools/art/picture_bleed.hpp"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: story_bleed IN.png OUT.png\n";
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load(argv[1], &w, &h, &channels, 4);
    if (!rgba) {
        std::cerr << "story_bleed: cannot read " << argv[1] << ": " << stbi_failure_reason() << "\n";
        return 1;
    }
    bool transparent = false;
    for (size_t i = 0; i < static_cast<size_t>(w) * h && !transparent; ++i)
        transparent = rgba[i * 4 + 3] == 0;
    std::error_code ec;
    if (!transparent) {
        // Nothing to colour: the drawn file stays, as compact as the drawing tool made it.
        stbi_image_free(rgba);
        std::filesystem::copy_file(argv[1], argv[2], std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) std::cerr << "story_bleed: cannot write " << argv[2] << ": " << ec.message() << "\n";
        return ec ? 1 : 0;
    }
    story::art::bleedIntoTransparent(w, h, rgba);
    const bool ok = story::art::writeCompactPng(argv[2], w, h, rgba);
    stbi_image_free(rgba);
    if (!ok) {
        std::cerr << "story_bleed: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
