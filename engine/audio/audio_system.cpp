#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_decoding.hpp"
#include "engine/audio/virtual_audio_device.hpp"
#include "engine/core/assets.hpp"

namespace engine {
namespace {
uint64_t voiceKey(uint32_t source, uint32_t slot) { return (static_cast<uint64_t>(source) << 32) | slot; }
// A few milliseconds of a frame: a 50 s song decodes in a few seconds of frames at 30 fps, many
// times faster than it plays.
constexpr double kDecodeSliceSeconds = 0.004;
}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world), device_(std::make_unique<VirtualAudioDevice>()) {
    const std::string path = Assets::path("audio/mixer.json");
    if (std::ifstream(path)) {
        try {
            mixer_ = AudioMixer::fromFile(path);
        } catch (const AudioError& e) {
            // The validator reports this with the rest of the content; playing goes on through the root.
            std::fprintf(stderr, "audio: %s\n", e.what());
        }
    }
    device_->attach(&stream_);
    world_.addPhaseHook(FramePhase::AfterEndOfFrame, [this] { publish(); });
}

AudioSystem::~AudioSystem() {
    // The device may be pulling on its own thread: stop it before the stream goes.
    device_->attach(nullptr);
    device_.reset();
}

void AudioSystem::loadMixer(const std::string& path) { mixer_ = AudioMixer::fromFile(path); }

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
    if (!device) device = std::make_unique<NullAudioDevice>();
    device_->attach(nullptr);
    device_ = std::move(device);
    device_->attach(&stream_);
}

VirtualAudioDevice* AudioSystem::virtualDevice() { return dynamic_cast<VirtualAudioDevice*>(device_.get()); }

void AudioSystem::add(AudioSource* source) {
    for (const Ref<AudioSource>& s : sources_)
        if (s.get() == source) return;
    sources_.emplace_back(source);
}

void AudioSystem::remove(AudioSource* source) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [&](const Ref<AudioSource>& s) { return !s || s.get() == source; }),
                   sources_.end());
}

void AudioSystem::publish() {
    // Where clips cannot decode on threads of their own, a slice of every frame decodes them.
    ClipDecoding::decodeSlices(kDecodeSliceSeconds);

    std::vector<float> gains(mixer_.groupCount());
    for (size_t i = 0; i < gains.size(); ++i) gains[i] = mixer_.groupGain(static_cast<int>(i));

    std::vector<MixVoice> voices;
    std::vector<AudioSource*> live;
    for (const Ref<AudioSource>& ref : sources_) {
        AudioSource* s = ref.get();
        if (!s || !s->isActiveAndEnabled() || s->isDestroying()) continue;
        live.push_back(s);
        int group = mixer_.groupIndex(s->outputGroup);
        if (group < 0) {
            group = 0;
            if (std::find(warnedGroups_.begin(), warnedGroups_.end(), s->outputGroup) ==
                warnedGroups_.end()) {
                warnedGroups_.push_back(s->outputGroup);
                std::fprintf(stderr, "audio: no mixer group \"%s\"; playing through \"%s\"\n",
                             s->outputGroup.c_str(), mixer_.groupName(0).c_str());
            }
        }
        // A clip destroyed while playing counts as absent: the source stops.
        if (s->playing_ && !s->clip_) s->stop();
        if (s->playing_) {
            voices.push_back({voiceKey(s->key_, 0), s->serial_, s->clip_->pcm(), s->position_, s->loop,
                              s->volume_, group});
        }
        s->oneShots_.erase(std::remove_if(s->oneShots_.begin(), s->oneShots_.end(),
                                          [](const AudioSource::OneShot& o) { return !o.clip; }),
                           s->oneShots_.end());
        for (const AudioSource::OneShot& o : s->oneShots_) {
            voices.push_back(
                {voiceKey(s->key_, o.slot), 0, o.clip->pcm(), 0, false, s->volume_ * o.volumeScale, group});
        }
    }
    stream_.publish(std::move(voices), std::move(gains));
    device_->frame(world_.clock());

    // Bring the sources' positions up to what the device has mixed.
    std::unordered_map<uint64_t, VoiceState> states;
    for (const VoiceState& v : stream_.states()) states[v.key] = v;
    for (AudioSource* s : live) {
        if (s->playing_) {
            auto it = states.find(voiceKey(s->key_, 0));
            if (it != states.end() && it->second.serial == s->serial_) {
                if (it->second.finished) {
                    s->stop();
                } else {
                    s->position_ = it->second.position;
                }
            }
        }
        s->oneShots_.erase(std::remove_if(s->oneShots_.begin(), s->oneShots_.end(),
                                          [&](const AudioSource::OneShot& o) {
                                              auto it = states.find(voiceKey(s->key_, o.slot));
                                              return it != states.end() && it->second.finished;
                                          }),
                           s->oneShots_.end());
    }
}

}  // namespace engine
