#include "game/home/settings.hpp"

#include <string_view>

#include "engine/audio/audio_mixer.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/ui/selectable.hpp"
#include "game/home/stored_prefs.hpp"

namespace story {

void Settings::SetMixer() {
    if (!pref::soundOn(pref::music)) {
        if (!setMusic(false) || !showOff("music")) return;
    }
    if (!pref::soundOn(pref::sfx)) {
        if (!setSfx(false) || !showOff("sfx")) return;
    }
}

bool Settings::showOff(const char* childName) {
    engine::Node* child = node()->find(childName);
    auto* toggle = child ? child->getComponent<engine::Toggle>() : nullptr;
    if (!toggle) return false;
    // Runs the toggle's bound handler too, which stores the same 0 and sets the same level.
    toggle->setIsOn(false);
    return true;
}

void Settings::music(bool on) {
    engine::PrefsStore::current().setInt(pref::music, on ? 1 : 0);
    rampVolume("MusicVol", on);
}

void Settings::sfx(bool on) {
    engine::PrefsStore::current().setInt(pref::sfx, on ? 1 : 0);
    rampVolume("SfxVol", on);
}

void Settings::deleteData() {
    engine::PrefsStore::current().deleteAll();
    // With nothing stored both switches read as on, and the reloaded panel shows them on; the
    // mixer outlives the scene, so it is put back to match rather than left silent.
    setMusic(true);
    setSfx(true);
    world().loadScene(0);
}

bool Settings::setMusic(bool on) { return setVolume("MusicVol", on); }
bool Settings::setSfx(bool on) { return setVolume("SfxVol", on); }

bool Settings::setVolume(const char* parameter, bool on) {
    if (!mixer) return false;
    if (Ramp* ramp = rampOf(parameter)) ramp->stop();
    mixer->live(world()).setFloat(parameter, on ? 0.0f : engine::AudioMixer::kSilentDb);
    return true;
}

void Settings::rampVolume(const char* parameter, bool on) {
    Ramp* ramp = rampOf(parameter);
    if (!mixer || !ramp) return;
    engine::AudioMixer& live = mixer->live(world());
    float fromDb = on ? engine::AudioMixer::kSilentDb : 0.0f;
    live.getFloat(parameter, fromDb);
    ramp->stop();
    ramp->targetDb = on ? 0.0f : engine::AudioMixer::kSilentDb;
    ramp->pending = true;
    const float from = engine::AudioMixer::dbToGain(fromDb), to = on ? 1.0f : 0.0f;
    // The level follows the ramp each frame; the mixer smooths the steps between frames.
    engine::Ref<MixerAsset> asset = mixer;
    ramp->tween = engine::tween(this, from, to, kSwitchSeconds)
                      .ease(engine::Ease::Linear)
                      .onUpdate([this, asset, parameter](float gain) {
                          if (asset)
                              asset->live(world()).setFloat(parameter, engine::AudioMixer::gainToDb(gain));
                      })
                      .onComplete([ramp] { ramp->pending = false; });
}

void Settings::finishRamps() {
    for (Ramp& r : ramps_) {
        if (!r.pending) continue;
        r.stop();
        if (mixer) mixer->live(world()).setFloat(r.parameter, r.targetDb);
    }
}

Settings::Ramp* Settings::rampOf(const char* parameter) {
    for (Ramp& r : ramps_)
        if (std::string_view(r.parameter) == parameter) return &r;
    return nullptr;
}

}  // namespace story
