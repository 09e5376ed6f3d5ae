#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numeric>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Non-finite samples would poison every mix they reach; a file may carry them as float data.
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }

DecodedAudio decodeWav(const std::vector<uint8_t>& b, const std::string& name) {
    const size_t n = b.size();
    if (n < 12 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw AudioError(name, "a RIFF file, but not WAVE");
    int format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= n) {
        const uint8_t* h = b.data() + pos;
        const size_t size = u32(h + 4);
        const size_t body = pos + 8;
        if (size > n - body) {
            throw AudioError(name, std::string("truncated: the '") +
                                       std::string(reinterpret_cast<const char*>(h), 4) +
                                       "' chunk declares " + std::to_string(size) + " bytes, " +
                                       std::to_string(n - body) + " remain");
        }
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16) throw AudioError(name, "the format chunk is too short");
            const uint8_t* f = b.data() + body;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            blockAlign = u16(f + 12);
            bits = u16(f + 14);
            if (format == 0xFFFE) {  // extensible: the real format is the sub-format's first two bytes
                if (size < 40) throw AudioError(name, "the extensible format chunk is too short");
                format = u16(f + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            if (!haveFormat) throw AudioError(name, "the data chunk comes before any format chunk");
            const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
            if (!pcm16 && !float32) {
                throw AudioError(name, "unsupported sample format (format " + std::to_string(format) + ", " +
                                           std::to_string(bits) +
                                           " bits); 16-bit PCM and 32-bit float are read");
            }
            if (channels < 1 || channels > 2) {
                throw AudioError(name, std::to_string(channels) + " channels; mono and stereo are read");
            }
            if (rate < 1000 || rate > 768000)
                throw AudioError(name, "implausible sample rate " + std::to_string(rate));
            if (blockAlign != channels * bits / 8)
                throw AudioError(name, "the block size does not match the format");
            DecodedAudio out;
            out.sourceRate = static_cast<int>(rate);
            out.pcm.channels = channels;
            out.pcm.frames = static_cast<int64_t>(size / blockAlign);
            out.pcm.samples.resize(static_cast<size_t>(out.pcm.frames) * channels);
            const uint8_t* d = b.data() + body;
            for (size_t i = 0; i < out.pcm.samples.size(); ++i) {
                if (pcm16) {
                    out.pcm.samples[i] = static_cast<int16_t>(u16(d + 2 * i)) / 32768.0f;
                } else {
                    float v;
                    std::memcpy(&v, d + 4 * i, 4);
                    out.pcm.samples[i] = finite(v);
                }
            }
            return out;
        }
        pos = body + size + (size & 1);  // chunks are padded to an even size
    }
    throw AudioError(name, haveFormat ? "truncated: no data chunk" : "truncated: no format or data chunk");
}

// stb_vorbis decodes whatever pages it finds; walking the pages first tells a cut-off file from a
// whole one, so a truncated download is an error rather than a clip that quietly stops early.
void checkOggPages(const std::vector<uint8_t>& b, const std::string& name) {
    size_t pos = 0;
    bool lastWasEnd = false;
    while (pos < b.size()) {
        if (b.size() - pos < 27) throw AudioError(name, "truncated: a page header is cut off");
        const uint8_t* p = b.data() + pos;
        if (std::memcmp(p, "OggS", 4) != 0)
            throw AudioError(name, "damaged: no page at byte " + std::to_string(pos));
        const size_t segments = p[26];
        if (b.size() - pos < 27 + segments)
            throw AudioError(name, "truncated: a page's segment table is cut off");
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += p[27 + i];
        const size_t pageSize = 27 + segments + body;
        if (b.size() - pos < pageSize) throw AudioError(name, "truncated: the last page is cut off");
        lastWasEnd = (p[5] & 0x04) != 0;
        pos += pageSize;
    }
    if (!lastWasEnd) throw AudioError(name, "truncated: the stream ends before its last page");
}

DecodedAudio decodeOgg(const std::vector<uint8_t>& b, const std::string& name) {
    checkOggPages(b, name);
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(b.data(), static_cast<int>(b.size()), &error, nullptr);
    if (!v)
        throw AudioError(
            name, "an Ogg file, but not readable Vorbis audio (decoder error " + std::to_string(error) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < 1000 || info.sample_rate > 768000) {
        stb_vorbis_close(v);
        throw AudioError(name, "unsupported Vorbis stream (" + std::to_string(info.channels) + " channels, " +
                                   std::to_string(info.sample_rate) + " Hz)");
    }
    DecodedAudio out;
    out.sourceRate = static_cast<int>(info.sample_rate);
    out.pcm.channels = info.channels;
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        const int got = stb_vorbis_get_samples_float_interleaved(v, info.channels, block.data(),
                                                                 static_cast<int>(block.size()));
        if (got <= 0) break;
        out.pcm.samples.insert(out.pcm.samples.end(), block.begin(), block.begin() + got * info.channels);
    }
    stb_vorbis_close(v);
    for (float& s : out.pcm.samples) s = finite(s);
    out.pcm.frames = static_cast<int64_t>(out.pcm.samples.size() / info.channels);
    if (out.pcm.frames == 0) throw AudioError(name, "the Vorbis stream holds no audio");
    return out;
}

// A Blackman-windowed sinc, tabulated once over its zero crossings so resampling needs no sin() per tap.
struct SincTable {
    static constexpr int kCrossings = 16;
    static constexpr int kSteps = 512;
    std::vector<float> values;
    SincTable() {
        values.resize(kCrossings * kSteps + 2);
        for (size_t i = 0; i < values.size(); ++i) {
            const double u = static_cast<double>(i) / kSteps;
            const double x = std::min(1.0, u / kCrossings);
            const double w = 0.42 + 0.5 * std::cos(kPi * x) + 0.08 * std::cos(2 * kPi * x);
            const double s = u == 0 ? 1.0 : std::sin(kPi * u) / (kPi * u);
            values[i] = static_cast<float>(u >= kCrossings ? 0.0 : s * w);
        }
    }
    float at(double u) const {
        const double k = u * kSteps;
        const size_t i = static_cast<size_t>(k);
        if (i + 1 >= values.size()) return 0;
        const float f = static_cast<float>(k - static_cast<double>(i));
        return values[i] + (values[i + 1] - values[i]) * f;
    }
};

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw AudioError(path, "cannot be opened");
    const std::streamoff size = in.tellg();
    if (size < 0) throw AudioError(path, "cannot be read");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw AudioError(path, "cannot be read");
    return bytes;
}

}  // namespace

DecodedAudio decodeAudio(const std::vector<uint8_t>& bytes, const std::string& name) {
    DecodedAudio d;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        d = decodeWav(bytes, name);
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        d = decodeOgg(bytes, name);
    } else {
        throw AudioError(name, bytes.empty() ? "empty file" : "not a WAV or Ogg Vorbis file");
    }
    if (d.sourceRate != kMixerRate) d.pcm = resampleAudio(d.pcm, d.sourceRate, kMixerRate);
    return d;
}

DecodedAudio decodeAudioFile(const std::string& path) { return decodeAudio(readFile(path), path); }

ClipPcm resampleAudio(const ClipPcm& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.frames == 0) return in;
    static const SincTable table;
    // Below the lower of the two Nyquist limits, with a little room for the filter's slope.
    const double cutoff = std::min(1.0, static_cast<double>(toRate) / fromRate) * 0.95;
    const int reach =
        static_cast<int>(std::ceil(SincTable::kCrossings / cutoff)) + 1;  // input frames each side
    const int taps = 2 * reach;
    // Output frame j lies at input frame j * step / phases; its fraction repeats every `phases`
    // frames, so the weights for each fraction are worked out once (unless the rates share little).
    const int64_t common = std::gcd(fromRate, toRate);
    const int64_t phases = toRate / common, step = fromRate / common;
    const bool tabulate = phases <= 4096;
    std::vector<float> weights(static_cast<size_t>((tabulate ? phases : 1) * taps));
    auto fill = [&](float* w, int64_t phase) {
        const double frac = static_cast<double>(phase) / static_cast<double>(phases);
        for (int k = 0; k < taps; ++k)
            w[k] = table.at(std::fabs(static_cast<double>(k - reach + 1) - frac) * cutoff);
    };
    if (tabulate)
        for (int64_t r = 0; r < phases; ++r) fill(&weights[static_cast<size_t>(r * taps)], r);

    const int ch = in.channels;
    ClipPcm out;
    out.channels = ch;
    out.frames = (in.frames * toRate + fromRate - 1) / fromRate;
    out.samples.assign(static_cast<size_t>(out.frames) * ch, 0.0f);
    const float* src = in.samples.data();
    for (int64_t j = 0; j < out.frames; ++j) {
        const int64_t position = j * step;
        const int64_t phase = position % phases;
        float* w = &weights[tabulate ? static_cast<size_t>(phase * taps) : 0];
        if (!tabulate) fill(w, phase);
        const int64_t first = position / phases - reach + 1;
        const int kFrom = static_cast<int>(std::max<int64_t>(0, -first));
        const int kTo = static_cast<int>(std::min<int64_t>(taps, in.frames - first));
        float acc[2] = {0, 0};
        float sum = 0;
        for (int k = kFrom; k < kTo; ++k) {
            const float* frame = src + (first + k) * ch;
            sum += w[k];
            acc[0] += w[k] * frame[0];
            if (ch == 2) acc[1] += w[k] * frame[1];
        }
        // Normalising by the summed weights keeps a constant level exact, also near the ends.
        const float norm = sum > 1e-6f ? 1.0f / sum : 0.0f;
        for (int c = 0; c < ch; ++c) out.samples[static_cast<size_t>(j * ch + c)] = acc[c] * norm;
    }
    return out;
}

AudioClip::AudioClip(std::string name, ClipPcm pcm, int sourceRate)
    : name_(std::move(name)),
      pcm_(std::make_shared<const ClipPcm>(std::move(pcm))),
      sourceRate_(sourceRate) {}

AudioClip* AudioClip::load(const std::string& path) {
    DecodedAudio d = decodeAudioFile(path);
    return makeObject<AudioClip>(path, std::move(d.pcm), d.sourceRate);
}

AudioClip* AudioClip::fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                  int sampleRate) {
    if (channels < 1 || channels > 2) throw AudioError(name, "clips are mono or stereo");
    if (sampleRate <= 0) throw AudioError(name, "the sample rate must be positive");
    ClipPcm pcm;
    pcm.channels = channels;
    pcm.frames = static_cast<int64_t>(interleaved.size() / channels);
    interleaved.resize(static_cast<size_t>(pcm.frames) * channels);
    for (float& s : interleaved) s = finite(s);
    pcm.samples = std::move(interleaved);
    if (sampleRate != kMixerRate) pcm = resampleAudio(pcm, sampleRate, kMixerRate);
    return makeObject<AudioClip>(std::move(name), std::move(pcm), sampleRate);
}

}  // namespace engine
