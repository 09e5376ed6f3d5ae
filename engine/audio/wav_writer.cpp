/*
 * Streams float samples into a WAV file. The constructor opens the file and writes a 44-byte
 * header with no data yet, write() converts and appends frames after it, and writeHeader() goes
 * back to refresh the sizes from frames_ before returning to the end. A failed fwrite or fclose
 * only sets failed_, which stays set until close() turns it into an exception.
 */
#include "engine/audio/wav_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_error.hpp"

namespace engine {
namespace {

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A RIFF file cannot describe more than 4 GiB; writing stops short of that.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - 64;

}  // namespace

WavWriter::WavWriter(const std::string& path, int channels, int sampleRate, WavFormat format)
    : path_(path), channels_(channels), sampleRate_(sampleRate), format_(format) {
    // Checked before fopen, so a rejected layout leaves an existing file at that path untouched.
    if (channels < 1 || channels > 2 || sampleRate <= 0) throw AudioError(path, "unsupported WAV layout");
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw AudioError(path, std::string("cannot be written: ") + std::strerror(errno));
    writeHeader();
}

WavWriter::~WavWriter() {
    try {
        close();
    } catch (const AudioError&) {
        // A destructor cannot report; close() explicitly to learn of a failed write.
    }
}

void WavWriter::writeHeader() {
    const int bytesPerSample = format_ == WavFormat::Int16 ? 2 : 4;
    // The cap in write() keeps this product, and the 36 added below, within 32 bits.
    const uint32_t dataBytes = static_cast<uint32_t>(frames_ * channels_ * bytesPerSample);
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    // Format tag 1 is integer PCM, 3 is IEEE float.
    put16(h + 20, format_ == WavFormat::Int16 ? 1 : 3);
    put16(h + 22, static_cast<uint32_t>(channels_));
    put32(h + 24, static_cast<uint32_t>(sampleRate_));
    put32(h + 28, static_cast<uint32_t>(sampleRate_ * channels_ * bytesPerSample));
    put16(h + 32, static_cast<uint32_t>(channels_ * bytesPerSample));
    put16(h + 34, static_cast<uint32_t>(bytesPerSample * 8));
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
    // Remembers where the samples end, so that the next write() appends. On the first call this is
    // 0 and no seek follows, which leaves the position at 44, just behind the header.
    const long end = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
    if (end > static_cast<long>(sizeof h)) std::fseek(file_, end, SEEK_SET);
    framesAtHeader_ = frames_;
}

void WavWriter::write(const float* interleaved, int64_t frames) {
    if (!file_ || frames <= 0) return;
    const int bytesPerSample = format_ == WavFormat::Int16 ? 2 : 4;
    // Whole frames that still fit under the cap; frames beyond it are dropped and not counted in
    // frames_.
    const int64_t room =
        (kMaxDataBytes - frames_ * channels_ * bytesPerSample) / (channels_ * bytesPerSample);
    frames = std::min(frames, std::max<int64_t>(0, room));
    const size_t count = static_cast<size_t>(frames * channels_);
    buffer_.resize(count * bytesPerSample);
    for (size_t i = 0; i < count; ++i) {
        float v = interleaved[i];
        v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        if (format_ == WavFormat::Int16) {
            // Scaled like the reader divides (by 32768), so a round trip moves no sample by more than half a
            // step.
            const long q = std::min(32767L, std::lrint(v * 32768.0f));
            // Full scale 1.0 scales to 32768 and is held at 32767, while -1.0 gives -32768, which
            // fits.
            put16(buffer_.data() + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(q)));
        } else {
            std::memcpy(buffer_.data() + 4 * i, &v, 4);
        }
    }
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    frames_ += frames;
    if (frames_ - framesAtHeader_ >= sampleRate_) writeHeader();
}

// A second call does nothing. file_ is cleared before the throw, so the destructor does not close
// it again.
void WavWriter::close() {
    if (!file_) return;
    writeHeader();
    // fclose flushes what is still buffered, so a write can fail as late as here.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) throw AudioError(path_, "could not be written completely");
}

void writeWavFile(const std::string& path, const std::vector<float>& interleaved, int channels,
                  int sampleRate, WavFormat format) {
    // The constructor rejects a channel count of 0 before the division below.
    WavWriter w(path, channels, sampleRate, format);
    w.write(interleaved.data(), static_cast<int64_t>(interleaved.size() / channels));
    w.close();
}

}  // namespace engine
