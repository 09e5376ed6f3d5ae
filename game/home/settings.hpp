// The settings panel: music and sound-effect switches kept as preferences, applied to the mixer's
// "MusicVol" / "SfxVol" (0 dB on, -80 dB off), and the button that forgets everything. Its node
// has children "music" and "sfx", each with a Toggle whose value change is bound to music($0) /
// sfx($0). SetMixer() restores stored "off" switches when the home screen opens, at once; a
// switch flipped by the reader ramps its level over kSwitchSeconds, the same both ways.
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/script/tween.hpp"
#include "game/home/mixer_asset.hpp"

namespace story {

class Settings : public engine::Component {
public:
    /// How long a flipped switch takes to bring its level from silence to full or back, linear
    /// in amplitude: short, but long enough not to jump.
    static constexpr float kSwitchSeconds = 0.3f;

    /// The mixer the switches act on ("audio/mixer"); without it they only store the choice.
    engine::Ref<MixerAsset> mixer;

    /// Applies stored "off" choices: the mixer goes silent and the child's toggle shows off. A
    /// stored 1 (or nothing stored) changes neither. A missing mixer or child ends it there.
    void SetMixer();
    /// Stores the music choice and applies it.
    void music(bool on);
    /// Stores the sound-effect choice and applies it.
    void sfx(bool on);
    /// Forgets every preference, switches music and sound effects back on (as nothing stored
    /// reads) and loads the first scene afresh.
    void deleteData();

protected:
    /// A ramp cut short by the panel going away still lands where it was going.
    void onDestroy() override { finishRamps(); }

private:
    bool setMusic(bool on);
    bool setSfx(bool on);
    bool setVolume(const char* parameter, bool on);
    /// Ramps the parameter from its level now to on (0 dB) or off.
    void rampVolume(const char* parameter, bool on);
    void finishRamps();

    struct Ramp {
        const char* parameter;
        float targetDb = 0;
        bool pending = false;
        engine::TweenHandle tween;
        void stop() {
            tween.cancel();
            pending = false;
        }
    };
    Ramp* rampOf(const char* parameter);
    Ramp ramps_[2] = {{"MusicVol", 0, false, {}}, {"SfxVol", 0, false, {}}};
    /// Shows a stored "off" on the toggle of the child `childName`; false when there is none.
    bool showOff(const char* childName);
};

}  // namespace story
