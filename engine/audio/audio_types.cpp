#include "engine/audio/audio_types.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/data/registry.hpp"

namespace engine {

void registerAudioTypes(TypeRegistry& r) {
    // Clips are decoded when loaded, so --check finds a truncated or foreign file, not only a missing one.
    r.resource<AudioClip>("AudioClip")
        .extensions({".wav", ".ogg"})
        .load([](const ResourceFile& f, std::string& error) -> std::unique_ptr<AudioClip> {
            try {
                DecodedAudio d = decodeAudioFile(f.path);
                return std::make_unique<AudioClip>(f.name, std::move(d.pcm), d.sourceRate);
            } catch (const AudioError& e) {
                error = e.what();
                return nullptr;
            }
        });
    r.add<AudioSource>("AudioSource")
        .property("clip", &AudioSource::clip, &AudioSource::setClip)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume, Bindable)
        .field("loop", &AudioSource::loop, Bindable)
        .field("playOnEnable", &AudioSource::playOnEnable)
        .field("outputGroup", &AudioSource::outputGroup)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("playOneShot", [](AudioSource& s, AudioClip* clip) { s.playOneShot(clip); })
        .op("playOneShotScaled",
            [](AudioSource& s, AudioClip* clip, float scale) { s.playOneShot(clip, scale); });
}

}  // namespace engine
