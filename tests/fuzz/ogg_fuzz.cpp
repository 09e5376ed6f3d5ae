// Fuzzes clip decoding with Ogg Vorbis files. Every page's checksum is put right before decoding,
// so that mutations reach the page walk, the identification header and the Vorbis decoder rather
// than stopping at the checksum test (which the unit tests cover). Clips whose pages declare more
// than a few seconds are left out: decoding stops at the declared length, and short clips keep
// each run quick.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "tests/fuzz/fuzz_check.hpp"
#include "tests/support/ogg_pages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    fixtures::fixOggChecksums(bytes);
    const std::string name = "fuzz.ogg";
    try {
        const engine::ClipHeader header = engine::readClipHeader(bytes, name);
        if (header.sourceFrames > int64_t{10} * header.sourceRate) return -1;
        const engine::DecodedAudio d = engine::decodeAudio(bytes, name);
        FUZZ_CHECK(d.pcm.channels == header.channels && d.sourceRate == header.sourceRate);
        // At most the declared length, and the part of a block past it.
        const int64_t most = header.sourceFrames + 8192;
        FUZZ_CHECK(d.pcm.frames <= (most * engine::kMixerRate + header.sourceRate - 1) / header.sourceRate);
        FUZZ_CHECK(d.pcm.samples.size() == static_cast<size_t>(d.pcm.frames) * d.pcm.channels);
        for (float s : d.pcm.samples) FUZZ_CHECK(std::isfinite(s));
    } catch (const engine::AudioError& e) {
        FUZZ_CHECK(e.file() == name && std::string(e.what()).rfind(name + ": ", 0) == 0);
    }
    return 0;
}
