// Fuzzes clip decoding with WAV files (and whatever else the bytes turn out to be): any input is
// a clip that keeps to the limits and to what its header said, or an AudioError naming the file.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "tests/fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::string name = "fuzz.wav";
    try {
        const engine::ClipHeader header = engine::readClipHeader(bytes, name);
        const engine::DecodedAudio d = engine::decodeAudio(bytes, name);
        FUZZ_CHECK(d.pcm.channels == header.channels && d.sourceRate == header.sourceRate);
        if (header.format == engine::ClipHeader::Format::Wav) FUZZ_CHECK(d.pcm.frames == header.frames());
        FUZZ_CHECK(d.pcm.frames <= int64_t{engine::kMaxClipSeconds + 1} * engine::kMixerRate);
        FUZZ_CHECK(d.pcm.samples.size() == static_cast<size_t>(d.pcm.frames) * d.pcm.channels);
        for (float s : d.pcm.samples) FUZZ_CHECK(std::isfinite(s));
    } catch (const engine::AudioError& e) {
        FUZZ_CHECK(e.file() == name && std::string(e.what()).rfind(name + ": ", 0) == 0);
    }
    return 0;
}
