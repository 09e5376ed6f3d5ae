#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"
#include "engine/data/resources.hpp"

namespace engine {
namespace {
uint32_t nextSourceKey = 1;  // main thread only, like every component
}

AudioSource::AudioSource() : key_(nextSourceKey++) {}
AudioSource::~AudioSource() = default;

void AudioSource::setClip(Ref<AudioClip> clip) {
    if (clip.get() == clip_.get()) return;
    clip_ = clip;
    playing_ = false;
    position_ = 0;
    ++serial_;
    // The clip may come from a scene that is about to go while this source stays (the music
    // source lives across loads): the source keeps the clip it plays loaded, and only that one.
    if (node())
        if (auto* resources = world().findService<Resources>()) resources->hold(clip_.get(), this);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::restart() { ++serial_; }

void AudioSource::play() {
    if (!isActiveAndEnabled() || !clip_) return;
    if (playing_) position_ = 0;
    playing_ = true;
    restart();
}

void AudioSource::stop() {
    playing_ = false;
    position_ = 0;
    restart();
}

void AudioSource::playOneShot(Ref<AudioClip> clip, float volumeScale) {
    if (!isActiveAndEnabled() || !clip) return;
    oneShots_.push_back({nextSlot_++, clip, std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale)});
}

void AudioSource::setTimeSamples(int64_t samples) {
    const int64_t last = clip_ ? std::max<int64_t>(0, clip_->samples() - 1) : INT64_MAX;
    position_ = std::clamp<int64_t>(samples, 0, last);
    restart();
}

void AudioSource::onEnable() {
    world().service<AudioSystem>().add(this);
    if (playOnEnable) play();
}

void AudioSource::onDisable() {
    stop();
    oneShots_.clear();
    if (auto* system = world().findService<AudioSystem>()) system->remove(this);
}

}  // namespace engine
