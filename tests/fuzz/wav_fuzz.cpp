// Fuzzes clip decoding with WAV files (and whatever else the bytes turn out to be), the way a clip
// loads: any input is a clip that keeps to the limits and to exactly the length its header said,
// or an AudioError naming the file.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/clip_decoding.hpp"
#include "tests/fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::string name = "fuzz.wav";
    try {
        const engine::ClipHeader header = engine::readClipHeader(bytes, name);
        engine::ClipReader reader(bytes, name);
        FUZZ_CHECK(reader.frames() == header.frames());
        FUZZ_CHECK(reader.frames() <= int64_t{engine::kMaxClipSeconds + 1} * engine::kMixerRate);
        engine::ClipPcm pcm(reader.channels(), reader.frames());
        FUZZ_CHECK(pcm.channels() == header.channels);
        std::vector<float> piece;
        int64_t given = 0;
        while (reader.read(piece)) {
            FUZZ_CHECK(piece.size() % static_cast<size_t>(pcm.channels()) == 0);
            for (float s : piece) FUZZ_CHECK(std::isfinite(s));
            given += static_cast<int64_t>(piece.size()) / pcm.channels();
            pcm.append(piece.data(), static_cast<int64_t>(piece.size()) / pcm.channels());
            piece.clear();
        }
        FUZZ_CHECK(given == header.frames());
        pcm.finish();
        FUZZ_CHECK(pcm.complete());
    } catch (const engine::AudioError& e) {
        FUZZ_CHECK(e.file() == name && std::string(e.what()).rfind(name + ": ", 0) == 0);
    }
    return 0;
}
