// Where the mixed sound goes. AudioSystem owns one device and attaches its stream to it; once per
// frame, right after the frame's voices are published, it calls frame(). A real device pulls
// blocks from the stream on its own thread (engine/platform/sdl_audio); the null device below
// plays silently but keeps clip positions moving with time; VirtualAudioDevice mixes on the
// virtual clock for headless runs and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/core/clock.hpp"

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Starts pulling from `stream`; null detaches. Once this returns with null, the device no
    /// longer touches the previous stream.
    virtual void attach(AudioStream* stream) = 0;
    /// Called on the main thread once per frame, after the frame's voices were published.
    virtual void frame(const FrameClock&) {}
    /// A short name for messages ("sdl: pulseaudio", "virtual", "null").
    virtual std::string describe() const = 0;
};

/// Counts how many sample frames one frame of the clock lasts. On the virtual clock the count is
/// exact (48000 / 30 = 1600 every frame; a rate that does not divide carries the remainder over).
class FrameSampleCounter {
public:
    int64_t next(const FrameClock& clock, int sampleRate);

private:
    int64_t remainder_ = 0;  // virtual clock: sampleRate * frames modulo the frame rate
    int64_t frameRate_ = 0;
    double seconds_ = 0;  // real clock: time counted so far
    int64_t counted_ = 0;
};

/// No sound at all, for machines without an audio device: mixes into nothing, so clips still end
/// and positions still advance with the frame time.
class NullAudioDevice : public AudioDevice {
public:
    void attach(AudioStream* stream) override { stream_ = stream; }
    void frame(const FrameClock& clock) override;
    std::string describe() const override { return "null"; }

private:
    AudioStream* stream_ = nullptr;
    FrameSampleCounter counter_;
    std::vector<float> scratch_;
};

}  // namespace engine
