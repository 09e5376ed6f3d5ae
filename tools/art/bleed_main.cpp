// story_bleed IN.png OUT.png: the art step after drawing a picture. Reads IN, colours the
// transparent pixels around what is visible (tools/art/picture_bleed.hpp) and writes OUT; a
// picture with nothing transparent is written as it came.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/art/picture_bleed.hpp"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out,
                 static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(data.size() + 4))));
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A shipped picture is written once and read on every start: each row takes whichever of the
// five filters leaves the smallest differences, and the whole is deflated as hard as zlib can.
bool writeCompactPng(const char* path, int w, int h, const uint8_t* rgba) {
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> filtered;
    filtered.reserve((rowBytes + 1) * static_cast<size_t>(h));
    std::vector<uint8_t> candidate(rowBytes), best(rowBytes);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = rgba + static_cast<size_t>(y) * rowBytes;
        const uint8_t* up = y > 0 ? row - rowBytes : nullptr;
        long bestCost = -1;
        uint8_t bestFilter = 0;
        for (uint8_t f = 0; f < 5; ++f) {
            long cost = 0;
            for (size_t i = 0; i < rowBytes; ++i) {
                const int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = up && i >= 4 ? up[i - 4] : 0;
                const int predicted = f == 0   ? 0
                                      : f == 1 ? a
                                      : f == 2 ? b
                                      : f == 3 ? (a + b) / 2
                                               : paeth(a, b, c);
                candidate[i] = static_cast<uint8_t>(row[i] - predicted);
                cost += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestFilter = f;
                best.swap(candidate);
            }
        }
        filtered.push_back(bestFilter);
        filtered.insert(filtered.end(), best.begin(), best.end());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), 9) !=
        Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(w));
    putBigEndian(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered rows, no interlace
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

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
    const bool ok = writeCompactPng(argv[2], w, h, rgba);
    stbi_image_free(rgba);
    if (!ok) {
        std::cerr << "story_bleed: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
