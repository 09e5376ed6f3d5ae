#include "engine/render/png_file.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#if __has_include(<zlib.h>)
#include <zlib.h>
#define STORY_PNG_ZLIB 1
#else
#include <stb_image_write.h>
#endif

namespace engine {
namespace {

#ifdef STORY_PNG_ZLIB

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBigEndian(out, static_cast<uint32_t>(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    putBigEndian(out, static_cast<uint32_t>(crc));
}

// Each row after a filter byte of 2 ("up"): the difference to the row above, which keeps flat
// areas and vertical gradients, most of a story page, down to runs of zeros.
std::vector<uint8_t> filteredRows(int width, int height, const uint8_t* rgba) {
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> out((row + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* o = out.data() + y * (row + 1);
        const uint8_t* p = rgba + y * row;
        o[0] = 2;
        if (y == 0) {
            std::copy(p, p + row, o + 1);
        } else {
            const uint8_t* above = p - row;
            for (size_t i = 0; i < row; ++i) o[1 + i] = static_cast<uint8_t>(p[i] - above[i]);
        }
    }
    return out;
}

std::optional<std::vector<uint8_t>> deflated(const std::vector<uint8_t>& raw) {
    z_stream z{};
    if (deflateInit2(&z, 2, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

#endif

}  // namespace

bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || !rgba) return fail("nothing to write: no picture");
#ifdef STORY_PNG_ZLIB
    auto data = deflated(filteredRows(width, height, rgba));
    if (!data) return fail("cannot compress the picture for " + path);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered rows, no interlace
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", data->data(), data->size());
    putChunk(file, "IEND", nullptr, 0);
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!out) return fail("cannot write " + path);
    bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
    if (std::fclose(out.release()) != 0 || !written) return fail("cannot write " + path);
    return true;
#else
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) return fail("cannot write " + path);
    return true;
#endif
}

}  // namespace engine
