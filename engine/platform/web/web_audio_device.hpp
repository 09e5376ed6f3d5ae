// The browser's audio device: the mixed stream goes to Web Audio through a small audio worklet
// that plays blocks in the order they come. Once a frame (main thread: a page has no other)
// frame() mixes as much as keeps about a tenth of a second queued ahead of what the worklet has
// played, so play positions advance by what is heard, as with SDL's device.
//
// Browsers let a page make sound only after a touch, a click or a key: the audio context is made
// (or resumed) at the reader's first one. Until then, and while the tab is hidden
// (the context is suspended then, as the frames are), the device mixes into nothing by the frame
// time, as the null device does, so clips still end and the story never waits on a silent clip.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace engine {

class WebAudioDevice : public AudioDevice {
public:
    /// Listens for the first touch, which makes the page's audio context (48 kHz stereo where the
    /// browser allows, resampled in the worklet where it does not).
    WebAudioDevice();
    ~WebAudioDevice() override;

    void attach(AudioStream* stream) override;
    void frame(const FrameClock& clock) override;
    std::string describe() const override;

    /// Frames mixed ahead of what is heard.
    static constexpr int kLeadFrames = kMixerRate / 10;

private:
    AudioStream* stream_ = nullptr;
    NullAudioDevice silent_;
    bool playing_ = false;  // the last frame fed the worklet
    int64_t pushed_ = 0;    // frames handed to the worklet since it last started playing
    std::vector<float> block_;
};

}  // namespace engine
