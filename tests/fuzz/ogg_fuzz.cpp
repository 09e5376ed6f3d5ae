// Fuzzes clip decoding with Ogg Vorbis files, the way a clip loads and then decodes. Every page's
// checksum is put right before decoding, so that mutations reach the page walk, the identification
// header and the Vorbis decoder rather than stopping at the checksum test (which the unit tests
// cover). Clips whose pages declare more than a few seconds are left out: decoding stops at the
// declared length, and short clips keep each run quick. A clip that loads decodes to exactly its
// declared length, or fails on the way with an AudioError naming the file (a clip in the story
// then plays silent from there).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/clip_decoding.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/support/ogg_pages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    fixtures::fixOggChecksums(bytes);
    const std::string name = "fuzz.ogg";
    try {
        const engine::ClipHeader header = engine::readClipHeader(bytes, name);
        if (header.sourceFrames > int64_t{10} * header.sourceRate) return -1;
        engine::ClipReader reader(bytes, name);
        FUZZ_CHECK(reader.channels() == header.channels && reader.frames() == header.frames());
        engine::ClipPcm pcm(reader.channels(), reader.frames());
        std::vector<float> piece;
        int64_t given = 0;
        while (reader.read(piece)) {
            FUZZ_CHECK(piece.size() % static_cast<size_t>(pcm.channels()) == 0);
            for (float s : piece) FUZZ_CHECK(std::isfinite(s));
            given += static_cast<int64_t>(piece.size()) / pcm.channels();
            FUZZ_CHECK(given <= header.frames());
            pcm.append(piece.data(), static_cast<int64_t>(piece.size()) / pcm.channels());
            piece.clear();
        }
        FUZZ_CHECK(given == header.frames());
    } catch (const engine::AudioError& e) {
        FUZZ_CHECK(e.file() == name && std::string(e.what()).rfind(name + ": ", 0) == 0);
    }
    return 0;
}
