#include "engine/audio/audio_types.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/data/registry.hpp"

namespace engine {

void registerAudioTypes(TypeRegistry& r) {
    // Loading checks a clip's whole file (a truncated or foreign one is an error, not only a missing
    // one); an Ogg clip's audio decodes after that, so --check decodes every clip too.
    r.resource<AudioClip>("AudioClip")
        .extensions({".wav", ".ogg"})
        .load([](const ResourceFile& f, std::string& error) -> std::unique_ptr<AudioClip> {
            try {
                return AudioClip::open(f.name, f.path);
            } catch (const AudioError& e) {
                error = e.what();
                return nullptr;
            }
        })
        .checkFile([](const ResourceFile& f, std::string& error) {
            try {
                decodeAudioFile(f.path);
                return true;
            } catch (const AudioError& e) {
                std::string why = e.what();
                if (why.rfind(f.path + ": ", 0) == 0) why.erase(0, f.path.size() + 2);
                error = "does not decode: " + why;
                return false;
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
