// Fuzzes PNG decoding. Every whole chunk's checksum is put right first, so that mutations reach
// the chunk walk and the pixel decoder rather than stopping at the checksum test (which the unit
// tests cover). Any input is a picture of the size its header declares, or an error naming the
// file.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/png_file.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

uint32_t bigEndian(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

void fixChunkChecksums(std::vector<uint8_t>& b) {
    size_t pos = 8;
    while (b.size() >= pos + 12) {
        const size_t length = bigEndian(&b[pos]);
        if (length > b.size() - pos - 12) break;
        const uLong crc = crc32(0, &b[pos + 4], static_cast<uInt>(length + 4));
        for (int k = 0; k < 4; ++k) b[pos + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        pos += 12 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    fixChunkChecksums(bytes);
    const std::string name = "fuzz.png";
    std::string error;
    engine::PngHeader header;
    const bool headerRead = engine::readPngHeader(bytes.data(), bytes.size(), name, header, error);
    engine::DecodedPicture picture;
    if (engine::decodePng(bytes.data(), bytes.size(), name, picture, error)) {
        FUZZ_CHECK(headerRead && picture.rgba);
        FUZZ_CHECK(picture.width == header.width && picture.height == header.height);
        FUZZ_CHECK(picture.width <= engine::kMaxPictureSide && picture.height <= engine::kMaxPictureSide);
        // Every pixel is there to be read.
        unsigned sum = 0;
        for (size_t i = 0; i < static_cast<size_t>(picture.width) * picture.height * 4; ++i)
            sum += picture.rgba[i];
        (void)sum;
    } else {
        FUZZ_CHECK(error.rfind(name + ": ", 0) == 0 && !picture.rgba);
    }
    return 0;
}
