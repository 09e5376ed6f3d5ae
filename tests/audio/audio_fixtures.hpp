// Sounds for the audio tests, made in code: WAV bytes of any layout, sine tones, and measures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

constexpr double kPi = 3.14159265358979323846;

struct WavLayout {
    int format = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    int subFormat = 1;
    int channels = 1;
    int rate = 48000;
    int bits = 16;
};

inline void put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void put(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

/// A WAV file of interleaved samples in -1..1, written the way common tools write them.
inline std::vector<uint8_t> wavBytes(const WavLayout& l, const std::vector<float>& samples) {
    std::vector<uint8_t> data;
    for (float s : samples) {
        if (l.bits == 16) {
            put(data, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(s * 32767.0f))), 2);
        } else if (l.bits == 24) {
            put(data, static_cast<uint32_t>(static_cast<int32_t>(std::lrint(s * 8388607.0f))), 3);
        } else {
            uint32_t u;
            std::memcpy(&u, &s, 4);
            put(data, u, 4);
        }
    }
    const bool ext = l.format == 0xFFFE;
    std::vector<uint8_t> b;
    put(b, "RIFF");
    put(b, static_cast<uint32_t>(4 + 8 + (ext ? 40 : 16) + 8 + 8 + 4 + 8 + data.size()), 4);
    put(b, "WAVE");
    put(b, "LIST");  // a chunk the reader must skip
    put(b, 4, 4);
    put(b, "INFO");
    put(b, "fmt ");
    put(b, ext ? 40 : 16, 4);
    put(b, static_cast<uint32_t>(l.format), 2);
    put(b, static_cast<uint32_t>(l.channels), 2);
    put(b, static_cast<uint32_t>(l.rate), 4);
    put(b, static_cast<uint32_t>(l.rate * l.channels * l.bits / 8), 4);
    put(b, static_cast<uint32_t>(l.channels * l.bits / 8), 2);
    put(b, static_cast<uint32_t>(l.bits), 2);
    if (ext) {
        put(b, 22, 2);
        put(b, static_cast<uint32_t>(l.bits), 2);
        put(b, 0, 4);
        put(b, static_cast<uint32_t>(l.subFormat), 2);
        for (int i = 0; i < 14; ++i) b.push_back(0);
    }
    put(b, "data");
    put(b, static_cast<uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

/// `frames` frames of a sine at `hz`, the same in every channel.
inline std::vector<float> sine(double hz, int64_t frames, int rate = 48000, float amplitude = 1.0f,
                               int channels = 1) {
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames * channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(amplitude *
                          static_cast<float>(std::sin(2 * kPi * hz * static_cast<double>(i) / rate)));
    return out;
}

/// Root mean square of every `stride`-th value starting at `offset` (one channel of interleaved data).
inline double rms(const std::vector<float>& v, int stride = 1, int offset = 0, size_t from = 0) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = from * stride + offset; i < v.size(); i += stride, ++n) sum += double(v[i]) * v[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fixtures
