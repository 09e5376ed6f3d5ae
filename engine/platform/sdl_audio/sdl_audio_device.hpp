// The SDL audio device for windowed runs: SDL's callback thread pulls blocks of mixed sound from
// the stream that AudioSystem publishes once per frame (the stream's mutex guards the hand-over),
// so clip positions advance by what the sound card consumes. Story code never sees the thread.
// openAudioDeviceOrNull() falls back to the null device when no output can be opened.
#pragma once

#include <SDL2/SDL_audio.h>

#include <memory>
#include <string>

#include "engine/audio/audio_device.hpp"

namespace engine {

class SdlAudioDevice : public AudioDevice {
public:
    /// Opens the default output at 48 kHz stereo float (SDL converts if the hardware differs);
    /// returns null, with SDL's reason in `error`, when there is no usable output.
    static std::unique_ptr<SdlAudioDevice> open(std::string* error = nullptr);
    ~SdlAudioDevice() override;

    void attach(AudioStream* stream) override;
    std::string describe() const override { return "sdl: " + driver_; }

private:
    SdlAudioDevice() = default;
    static void pull(void* self, Uint8* out, int bytes);

    SDL_AudioDeviceID id_ = 0;
    AudioStream* stream_ = nullptr;  // read by the callback, changed only under SDL's device lock
    std::string driver_;
};

/// The SDL device when one opens, otherwise the null device: without sound the program plays silently.
std::unique_ptr<AudioDevice> openAudioDeviceOrNull();

}  // namespace engine
