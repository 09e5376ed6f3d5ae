/*
 * Builds a complete PNG in memory from RGBA pixels and writes it in one go. Each row is filtered
 * five ways, the cheapest result goes behind its filter number into one buffer, and zlib packs
 * that buffer into the single image chunk. The output is opened only after packing has succeeded,
 * so a failed deflate leaves a file already at the path untouched.
 */
#include "tools/art/compact_png.hpp"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace story::art {
namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The length field counts only the data, while the checksum covers type and data, so `start` is
// taken after the length is written. With empty data the checksum still runs over the four type
// bytes.
void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out,
                 static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(data.size() + 4))));
}

// The decoder repeats this choice, so ties must go to a, then b, then c. For a=10, b=20, c=12:
// p=18, the distances are 8, 2 and 6, and b is returned.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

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
                // Differences wrap modulo 256 and the decoder adds them back the same way. A byte
                // of 3 predicted as 5 becomes 254, which costs 2.
                candidate[i] = static_cast<uint8_t>(row[i] - predicted);
                cost += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestFilter = f;
                // The swap leaves the old best in `candidate`, which the next filter overwrites
                // completely.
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
    // Flushing first brings out buffered write errors; a file that could not be opened also ends
    // up false here.
    return static_cast<bool>(out.flush());
}

}  // namespace story::art
