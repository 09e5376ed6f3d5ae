/*
 * Turns the length of each clock frame into a number of sample frames and has the attached stream
 * mix that many. The counter carries a remainder or running total between calls, so each device
 * owns one and asks it once per frame, even with no stream attached. The null device drops what
 * was mixed; the virtual one hands the block on to its writer and capture buffer.
 */
#include "engine/audio/audio_device.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/virtual_audio_device.hpp"

namespace engine {

int64_t FrameSampleCounter::next(const FrameClock& clock, int sampleRate) {
    if (clock.isVirtual()) {
        const int64_t fps = clock.targetFrameRate();
        if (fps != frameRate_) remainder_ = 0;  // a new rate starts its own count
        frameRate_ = fps;
        // At 48000 Hz and 144 frames a second this gives 333, 333, 334 and repeats: the remainders
        // are 48, 96, then 0.
        remainder_ += sampleRate;
        const int64_t n = remainder_ / fps;
        remainder_ -= n * fps;
        return n;
    }
    seconds_ += std::max(0.0f, clock.deltaTime());
    // Rounding the running total instead of each frame's share keeps rounding errors from adding
    // up.
    const int64_t total = std::llround(seconds_ * sampleRate);
    const int64_t n = total - counted_;
    counted_ = total;
    return n;
}

void NullAudioDevice::frame(const FrameClock& clock) {
    const int64_t frames = counter_.next(clock, kMixerRate);
    if (!stream_ || frames <= 0) return;
    scratch_.resize(static_cast<size_t>(frames) * AudioStream::kChannels);
    stream_->render(scratch_.data(), static_cast<int>(frames));
}

VirtualAudioDevice::VirtualAudioDevice() = default;
VirtualAudioDevice::~VirtualAudioDevice() = default;

void VirtualAudioDevice::frame(const FrameClock& clock) {
    const int64_t frames = counter_.next(clock, kMixerRate);
    // Starts as silence, so with no stream attached the output still grows with the clock.
    block_.assign(static_cast<size_t>(std::max<int64_t>(0, frames)) * AudioStream::kChannels, 0.0f);
    if (frames <= 0) return;
    if (stream_) {
        // A clip still decoding is waited for, so what is mixed never depends on how fast that went.
        stream_->awaitSamples(static_cast<int>(frames));
        stream_->render(block_.data(), static_cast<int>(frames));
    }
    framesMixed_ += frames;
    if (writer_) writer_->write(block_.data(), frames);
    if (capturing_) captured_.insert(captured_.end(), block_.begin(), block_.end());
}

void VirtualAudioDevice::writeTo(const std::string& path, WavFormat format) {
    closeOutput();
    writer_ = std::make_unique<WavWriter>(path, AudioStream::kChannels, kMixerRate, format);
}

void VirtualAudioDevice::closeOutput() {
    if (!writer_) return;
    std::unique_ptr<WavWriter> w = std::move(writer_);
    w->close();
}

std::vector<float> VirtualAudioDevice::takeCaptured() {
    std::vector<float> out;
    out.swap(captured_);
    return out;
}

}  // namespace engine
