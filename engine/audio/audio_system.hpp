// The audio system: the world service that mixes every live AudioSource through the mixer's
// groups into the device. Once per frame, after the end-of-frame destructions
// (FramePhase::AfterEndOfFrame), it publishes what plays now and lets the device mix; so a source
// made and destroyed within one frame is never heard, and mixer changes apply from that frame on.
// Without threads (the web), it also gives clips on their way a slice of the frame to decode in.
// The mixer comes from assets/audio/mixer.json when there is one; the device is the virtual one
// until the program sets another (the SDL device for windowed runs, the null device without sound).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/core/world.hpp"

namespace engine {

class AudioSource;
class VirtualAudioDevice;

class AudioSystem : public WorldService {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    AudioMixer& mixer() { return mixer_; }
    /// Replaces the mixer with a file's; throws AudioError (and keeps the old one) when it is unreadable.
    void loadMixer(const std::string& path);

    /// Hands the mixed stream to another device; the previous one is detached and closed first.
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    /// The device as a virtual one, or null when another kind is in use.
    VirtualAudioDevice* virtualDevice();

    AudioStream& stream() { return stream_; }

    // Used by AudioSource.
    void add(AudioSource* source);
    void remove(AudioSource* source);

private:
    void publish();

    World& world_;
    AudioMixer mixer_;
    AudioStream stream_;
    std::unique_ptr<AudioDevice> device_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<std::string> warnedGroups_;
};

}  // namespace engine
