// The device of headless runs and tests: each frame it mixes exactly sampleRate x frame time
// sample frames from the stream, on the calling thread, so what would be heard is measurable. It
// waits for the samples of clips still decoding (AudioStream::awaitSamples), so the same run mixes
// the same sound every time.
// writeTo() streams everything mixed into a WAV file (stereo, 48 kHz); startCapture() keeps it
// in memory for tests. It plays nothing through speakers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/wav_writer.hpp"

namespace engine {

class VirtualAudioDevice : public AudioDevice {
public:
    VirtualAudioDevice();
    ~VirtualAudioDevice() override;

    void attach(AudioStream* stream) override { stream_ = stream; }
    void frame(const FrameClock& clock) override;
    std::string describe() const override { return "virtual"; }

    /// Writes every later frame's mix to a WAV file; throws AudioError when it cannot be written.
    void writeTo(const std::string& path, WavFormat format = WavFormat::Int16);
    /// Finishes the WAV file (also done when the device goes); throws AudioError on a failed write.
    void closeOutput();

    /// Keeps every later frame's mix (interleaved stereo) until takeCaptured().
    void startCapture() { capturing_ = true; }
    std::vector<float> takeCaptured();
    /// The mix of the last frame, interleaved stereo.
    const std::vector<float>& lastBlock() const { return block_; }
    int64_t framesMixed() const { return framesMixed_; }

private:
    AudioStream* stream_ = nullptr;
    FrameSampleCounter counter_;
    std::vector<float> block_;
    std::vector<float> captured_;
    bool capturing_ = false;
    std::unique_ptr<WavWriter> writer_;
    int64_t framesMixed_ = 0;
};

}  // namespace engine
