// story_textures NAME OUT.png: writes one effect texture. With `--list` prints the names it makes.
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/art/compact_png.hpp"
#include "tools/textures/textures.hpp"

// Exit status 2 means a bad command line or an unknown name, 1 a file that could not be written.
int main(int argc, char** argv) {
    using namespace story::textures;
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto& n : textureNames()) std::cout << n << "\n";
        return 0;
    }
    if (argc != 3) {
        std::cerr << "usage: story_textures NAME OUT.png | --list\n";
        return 2;
    }
    Image img = makeTexture(argv[1]);
    // An unknown name comes back as an empty Image, so a zero width is the only sign of it.
    if (img.width == 0) {
        std::cerr << "story_textures: no texture is named \"" << argv[1] << "\"\n";
        return 2;
    }
    if (!story::art::writeCompactPng(argv[2], img.width, img.height, img.rgba.data())) {
        std::cerr << "story_textures: could not write " << argv[2] << "\n";
        // Removes whatever a failed write left, so no partial texture stays behind.
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
