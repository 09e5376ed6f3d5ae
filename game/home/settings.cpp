#include "game/home/settings.hpp"

#include "engine/audio/audio_mixer.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "engine/ui/selectable.hpp"
#include "game/home/pref_keys.hpp"

namespace story {

void Settings::SetMixer() {
    auto& prefs = engine::PrefsStore::current();
    if (prefs.getInt(pref::music, pref::soundDefault) == 0) {
        if (!setMusic(false) || !showOff("music")) return;
    }
    if (prefs.getInt(pref::sfx, pref::soundDefault) == 0) {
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
    setMusic(on);
}

void Settings::sfx(bool on) {
    engine::PrefsStore::current().setInt(pref::sfx, on ? 1 : 0);
    setSfx(on);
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
    mixer->live(world()).setFloat(parameter, on ? 0.0f : engine::AudioMixer::kSilentDb);
    return true;
}

}  // namespace story
