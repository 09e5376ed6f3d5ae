#include "game/home/mixer_asset.hpp"

#include "engine/audio/audio_error.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/data/registry.hpp"

namespace story {

engine::AudioMixer& MixerAsset::live(engine::World& world) const {
    return world.service<engine::AudioSystem>().mixer();
}

void registerMixerAsset(engine::TypeRegistry& types) {
    types.resource<MixerAsset>("AudioMixer")
        .extensions({".json"})
        .load([](const engine::ResourceFile& f, std::string& error) -> std::unique_ptr<MixerAsset> {
            // Another file would be a second mixer that nothing plays through: refuse it rather
            // than let switches act on the wrong one.
            if (f.name != MixerAsset::resourceName) {
                error =
                    std::string("the audio system plays through \"") + MixerAsset::resourceName + "\" only";
                return nullptr;
            }
            try {
                engine::AudioMixer::fromFile(f.path);
            } catch (const engine::AudioError& e) {
                error = e.what();
                return nullptr;
            }
            return std::make_unique<MixerAsset>();
        });
}

}  // namespace story
