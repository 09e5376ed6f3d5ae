// Writes a WAV file as it goes: interleaved float frames in, 16-bit PCM or 32-bit float out.
// The header is brought up to date every second of audio and on close, so a run that stops early
// still leaves a readable file. Samples are clamped to -1..1, as a device would play them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace engine {

enum class WavFormat { Int16, Float32 };

class WavWriter {
public:
    /// Opens (and replaces) the file; throws AudioError when it cannot be written.
    WavWriter(const std::string& path, int channels, int sampleRate, WavFormat format);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const float* interleaved, int64_t frames);
    /// Finishes the header and closes the file; throws AudioError if the data could not be written.
    void close();
    int64_t framesWritten() const { return frames_; }
    const std::string& path() const { return path_; }

private:
    void writeHeader();
    std::string path_;
    std::FILE* file_ = nullptr;
    int channels_;
    int sampleRate_;
    WavFormat format_;
    int64_t frames_ = 0;
    int64_t framesAtHeader_ = 0;
    bool failed_ = false;
    std::vector<uint8_t> buffer_;
};

/// Writes a whole clip's worth of samples at once (tools use this).
void writeWavFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                  int sampleRate, WavFormat format);

}  // namespace engine
