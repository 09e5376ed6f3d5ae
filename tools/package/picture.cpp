// story_package_picture IN.png OUT.ppm: the first step of the package's copy of a picture. A
// picture whose every pixel is opaque is written as a binary PPM (exit 0), for a JPEG encoder; one
// with any transparency is left alone (exit 3), for the packer to keep as a PNG. Exit 1 when IN
// cannot be read or OUT written.
#include <cstdio>
#include <iostream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: story_package_picture IN.png OUT.ppm\n";
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgba = stbi_load(argv[1], &w, &h, &channels, 4);
    if (!rgba) {
        std::cerr << "story_package_picture: cannot read " << argv[1] << ": " << stbi_failure_reason()
                  << "\n";
        return 1;
    }
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] != 255) {
            stbi_image_free(rgba);
            return 3;
        }
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) rgba[i * 3 + c] = rgba[i * 4 + c];
    std::FILE* out = std::fopen(argv[2], "wb");
    bool written =
        out && std::fprintf(out, "P6\n%d %d\n255\n", w, h) > 0 && std::fwrite(rgba, 3, pixels, out) == pixels;
    if (out && std::fclose(out) != 0) written = false;
    stbi_image_free(rgba);
    if (!written) {
        std::cerr << "story_package_picture: could not write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
