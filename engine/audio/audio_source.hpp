// An audio source: a component that plays a clip, looped or not, at a volume, through a mixer
// group, plus any number of one-shot sounds beside it. With playOnEnable it plays its clip
// whenever it becomes enabled; disabling it stops the clip and its one-shots. Play position
// rules: timeSamples is in the clip's sample frames (at the mixer's rate); set while stopped it is
// where the next play() starts; stop() and the end of a clip reset it to 0; a new clip (set while
// playing or not) stops the source and resets it to 0, so set timeSamples after the clip.
// What is heard changes at the end of the frame (AudioSystem), never in the middle of one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    Ref<AudioClip> clip() const { return clip_; }
    /// Setting another clip stops the source and resets the position to 0; the same clip changes nothing.
    void setClip(Ref<AudioClip> clip);
    float volume() const { return volume_; }
    /// Clamped to 0..1; also scales the one-shots that are playing.
    void setVolume(float volume);

    bool loop = false;
    /// Plays the clip whenever the component becomes enabled (and active).
    bool playOnEnable = false;
    /// The mixer group this source plays through; an unknown group plays through the root.
    std::string outputGroup = "Master";

    /// Plays the clip from the current position (0 unless timeSamples was set since it stopped);
    /// while already playing, restarts it from the beginning. Does nothing while disabled or without a clip.
    void play();
    /// Stops the clip (not the one-shots) and resets the position to 0.
    void stop();
    /// Plays a clip once beside the current one, which goes on; its volume is volume() x volumeScale.
    void playOneShot(Ref<AudioClip> clip, float volumeScale = 1.0f);

    /// The play position of the clip in sample frames.
    int64_t timeSamples() const { return position_; }
    /// Moves the play position (clamped into the clip); while stopped it is kept for the next play().
    void setTimeSamples(int64_t samples);
    /// The play position in seconds.
    float time() const { return static_cast<float>(static_cast<double>(position_) / kMixerRate); }

    /// Whether the clip is playing (one-shots do not count).
    bool isPlaying() const { return playing_; }
    size_t oneShotsPlaying() const { return oneShots_.size(); }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    struct OneShot {
        uint32_t slot;
        Ref<AudioClip> clip;
        float volumeScale;
    };
    void restart();

    uint32_t key_;  // identifies this source's voices in the mixed stream
    Ref<AudioClip> clip_;
    float volume_ = 1;
    bool playing_ = false;
    int64_t position_ = 0;
    uint32_t serial_ = 0;  // bumped by everything that moves the position by hand
    std::vector<OneShot> oneShots_;
    uint32_t nextSlot_ = 1;
};

}  // namespace engine
