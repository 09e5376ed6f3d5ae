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

// Deflates rows into IDAT chunks as they come, so a picture is never held twice.
class IdatWriter {
public:
    explicit IdatWriter(std::vector<uint8_t>& file) : file_(file) {
        ok_ = deflateInit2(&z_, 2, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~IdatWriter() {
        if (ok_) deflateEnd(&z_);
    }
    bool add(const uint8_t* data, size_t size, bool last) {
        if (!ok_) return false;
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(size);
        int flush = last ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            z_.next_out = buffer_;
            z_.avail_out = sizeof buffer_;
            int status = deflate(&z_, flush);
            if (status == Z_STREAM_ERROR) return ok_ = false;
            size_t produced = sizeof buffer_ - z_.avail_out;
            if (produced) putChunk(file_, "IDAT", buffer_, produced);
            if (last ? status == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) return true;
        }
    }

private:
    std::vector<uint8_t>& file_;
    z_stream z_{};
    bool ok_ = false;
    uint8_t buffer_[1 << 16];
};

#endif

}  // namespace

bool writePngFile(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error,
                  PngOptions options) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || !rgba) return fail("nothing to write: no picture");
#ifdef STORY_PNG_ZLIB
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered rows, no interlace
    putChunk(file, "IHDR", header.data(), header.size());
    // Each row after a filter byte of 2 ("up"): the difference to the row above, which keeps flat
    // areas and vertical gradients, most of a story page, down to runs of zeros.
    size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row(rowBytes + 1);
    row[0] = 2;
    IdatWriter idat(file);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = options.bottomRowFirst ? rgba + (height - 1 - y) * rowBytes : rgba + y * rowBytes;
        const uint8_t* above = y == 0 ? nullptr : options.bottomRowFirst ? p + rowBytes : p - rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) {
            bool alpha = i % 4 == 3 && options.opaque;
            uint8_t v = alpha ? 255 : p[i];
            uint8_t u = !above ? 0 : alpha ? 255 : above[i];
            row[1 + i] = static_cast<uint8_t>(v - u);
        }
        if (!idat.add(row.data(), row.size(), y + 1 == height))
            return fail("cannot compress the picture for " + path);
    }
    putChunk(file, "IEND", nullptr, 0);
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!out) return fail("cannot write " + path);
    bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
    if (std::fclose(out.release()) != 0 || !written) return fail("cannot write " + path);
    return true;
#else
    // Without zlib (the web build, which takes no screenshots) the rows are put the way stb wants.
    std::vector<uint8_t> rows(rgba, rgba + static_cast<size_t>(width) * height * 4);
    size_t rowBytes = static_cast<size_t>(width) * 4;
    if (options.bottomRowFirst)
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes,
                             rows.begin() + (height - 1 - y) * rowBytes);
    if (options.opaque)
        for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, rows.data(), width * 4))
        return fail("cannot write " + path);
    return true;
#endif
}

}  // namespace engine
