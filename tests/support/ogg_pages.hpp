// Ogg pages for tests and fuzzing: where a file's whole pages are, and their checksums put right
// again, so that damage made on purpose (a changed header field, a foreign packet, a fuzzer's
// mutation) gets past the checksum test to the code behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fixtures {

/// The offsets of the whole pages at the start of `b`, as far as they go.
inline std::vector<size_t> oggPages(const std::vector<uint8_t>& b) {
    std::vector<size_t> pages;
    size_t pos = 0;
    while (b.size() - pos >= 27 && std::memcmp(b.data() + pos, "OggS", 4) == 0) {
        const size_t segments = b[pos + 26];
        if (b.size() - pos < 27 + segments) break;
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += b[pos + 27 + i];
        if (b.size() - pos < size) break;
        pages.push_back(pos);
        pos += size;
    }
    return pages;
}

inline size_t oggPageSize(const std::vector<uint8_t>& b, size_t page) {
    size_t size = 27 + b[page + 26];
    for (size_t i = 0; i < b[page + 26]; ++i) size += b[page + 27 + i];
    return size;
}

/// Rewrites the checksum of every whole page at the start of `b`.
inline void fixOggChecksums(std::vector<uint8_t>& b) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 24;
        for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
        table[i] = r;
    }
    for (size_t page : oggPages(b)) {
        std::memset(&b[page + 22], 0, 4);
        uint32_t crc = 0;
        const size_t size = oggPageSize(b, page);
        for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ b[page + i]) & 0xff];
        for (int k = 0; k < 4; ++k) b[page + 22 + k] = static_cast<uint8_t>(crc >> (8 * k));
    }
}

/// An Ogg Vorbis file of three pages (the identification header; the comments and the setup; the
/// audio) without its audio: the header pages alone, the second one ending the stream and declaring
/// `frames` frames. Every check before decoding passes; decoding finds nothing. Empty for a file
/// of another shape.
inline std::vector<uint8_t> withoutAudio(const std::vector<uint8_t>& ogg, uint64_t frames = 44100) {
    const std::vector<size_t> pages = oggPages(ogg);
    if (pages.size() != 3) return {};
    std::vector<uint8_t> b(ogg.begin(), ogg.begin() + static_cast<long>(pages[2]));
    b[pages[1] + 5] |= 0x04;
    for (int k = 0; k < 8; ++k) b[pages[1] + 6 + k] = static_cast<uint8_t>(frames >> (8 * k));
    fixOggChecksums(b);
    return b;
}

}  // namespace fixtures
