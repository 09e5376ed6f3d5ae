// The mixed stream that a device pulls sound from. Once per frame AudioSystem publishes the voices
// that sound now (main thread); the device renders blocks of stereo float samples from them, maybe
// on its own audio thread, and play positions advance by what it renders. One mutex guards both
// sides. Clips hold 16-bit samples, made floats as they are mixed. A voice whose clip is still
// decoding plays what is in place and then waits where it is, without a gap in the sound, until
// more arrives; it never reads past what is decoded. Story code never uses this directly: it
// plays AudioSources.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

/// One sound to mix, as published: the identity of its player and what to play.
struct MixVoice {
    uint64_t key = 0;     // who plays it (a source and a slot); stable across frames
    uint32_t serial = 0;  // changes whenever the player restarts or seeks it
    std::shared_ptr<const ClipPcm> pcm;
    int64_t start = 0;  // where a voice with a new key or serial starts, in frames
    bool loop = false;
    float gain = 1;  // the player's own volume; the group's gain is applied on top
    int group = 0;
};

/// Where a voice is, as rendered so far.
struct VoiceState {
    uint64_t key = 0;
    uint32_t serial = 0;
    int64_t position = 0;   // next frame to be mixed
    bool finished = false;  // a clip without loop ran out
};

class AudioStream {
public:
    static constexpr int kChannels = 2;
    /// Gain changes glide over this many frames (10 ms), so a volume step never clicks.
    static constexpr int kRampFrames = 480;

    /// Replaces the voices. A voice whose key and serial were already playing keeps its position;
    /// any other starts at its `start`. `groupGains` holds the linear gain of each mixer group.
    void publish(std::vector<MixVoice> voices, std::vector<float> groupGains);
    /// Mixes `frames` stereo frames into `out` (overwriting it) and advances the voices.
    void render(float* out, int frames);
    /// Waits until every voice's clip holds what the next `frames` frames will mix. Called by a
    /// device that mixes on the publishing thread (the virtual one), between publish() and render().
    void awaitSamples(int frames) const;
    /// The voices' positions after everything rendered so far.
    std::vector<VoiceState> states() const;
    /// Frames rendered since the stream was made.
    int64_t framesRendered() const;

private:
    struct Live {
        MixVoice voice;
        int64_t position = 0;
        bool finished = false;
        bool fresh = true;  // starts at its target gain instead of gliding up from silence
        float appliedGain = 0;
    };
    void mixVoice(Live& v, float* out, int frames) const;

    mutable std::mutex mutex_;
    std::vector<Live> voices_;
    std::vector<float> groupGains_{1.0f};
    int64_t framesRendered_ = 0;
};

}  // namespace engine
