/*
 * Plays sound through SDL's default output, which calls pull() on its own thread whenever it needs
 * another block. open() starts that thread's requests before a stream is attached, and pull()
 * answers with silence until attach() supplies one. Both threads use the stream pointer, so it
 * changes only under the device lock, which SDL also holds while the callback runs.
 */
#include "engine/platform/sdl_audio/sdl_audio_device.hpp"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "engine/audio/audio_clip.hpp"

namespace engine {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec want{};
    want.freq = kMixerRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioStream::kChannels;
    want.samples = 1024;  // about 21 ms per block: short enough for taps, long enough not to starve
    want.callback = &SdlAudioDevice::pull;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // Passing 0 for the allowed changes makes SDL convert to the hardware's format itself, so
    // pull() can rely on the format asked for.
    device->id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id_ == 0) {
        if (error) *error = SDL_GetError();
        // Undone here because the destructor returns early while id_ is 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    device->driver_ = driver ? driver : "unknown";
    SDL_PauseAudioDevice(device->id_, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (id_ == 0) return;
    SDL_CloseAudioDevice(id_);  // waits for a running callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::attach(AudioStream* stream) {
    // Once the lock is taken no callback is running, so after attach() returns the old stream is
    // no longer in use here.
    SDL_LockAudioDevice(id_);
    stream_ = stream;
    SDL_UnlockAudioDevice(id_);
}

void SdlAudioDevice::pull(void* self, Uint8* out, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // A block of 1024 stereo float frames arrives as 8192 bytes, and 8192 / 8 gives 1024 again.
    const int frames = bytes / static_cast<int>(sizeof(float) * AudioStream::kChannels);
    if (!device->stream_) {
        std::memset(out, 0, static_cast<size_t>(bytes));
        return;
    }
    float* samples = reinterpret_cast<float*>(out);
    device->stream_->render(samples, frames);
    // The hardware plays -1..1; keep a loud moment from wrapping around in a converter.
    for (int i = 0; i < frames * AudioStream::kChannels; ++i) {
        if (samples[i] > 1.0f) samples[i] = 1.0f;
        if (samples[i] < -1.0f) samples[i] = -1.0f;
    }
}

std::unique_ptr<AudioDevice> openAudioDeviceOrNull() {
    std::string error;
    if (auto device = SdlAudioDevice::open(&error)) return device;
    std::fprintf(stderr, "audio: no output device (%s); playing silently\n", error.c_str());
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
