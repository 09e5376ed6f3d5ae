// The settings panel: stored "off" switches restored into the mixer and the toggles when the
// home opens, switches stored as they are tapped, forgetting everything, and the mixer reference.
#include <climits>
#include <cmath>

#include "engine/audio/audio_mixer.hpp"
#include "tests/game/home/home_fixture.hpp"

using namespace engine;
using namespace hometest;

using story::Settings;

namespace {

using SettingsTest = HomeTest;

TEST_F(SettingsTest, SetMixerSilencesOnlyWhatWasStoredAsZero) {
    constexpr int absent = -99;
    struct Row {
        int music, sfx;
        float musicDb, sfxDb;  // expected; -10 is what the test set before, left alone
        bool musicOn, sfxOn;
        int musicAfter, sfxAfter;  // stored once the home has opened
    } rows[] = {
        {absent, absent, -10, -10, true, true, absent, absent},
        {1, 1, -10, -10, true, true, 1, 1},
        {0, absent, -80, -10, false, true, 0, absent},
        {absent, 0, -10, -80, true, false, absent, 0},
        {0, 0, -80, -80, false, false, 0, 0},
        // Only exactly 0 is off; anything else is stored back as the 1 it reads as.
        {2, 0, -10, -80, true, false, 1, 0},
        {-1, INT_MIN, -10, -10, true, true, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("music " + std::to_string(r.music) + ", sfx " + std::to_string(r.sfx));
        home.reset();
        {
            PrefsStore prefs(data);
            prefs.deleteAll();
            if (r.music != absent) prefs.setInt("music", r.music);
            if (r.sfx != absent) prefs.setInt("sfx", r.sfx);
        }
        HomeWorld& h = load();
        h.mixer().setFloat("MusicVol", -10);
        h.mixer().setFloat("SfxVol", -10);
        h.step();
        EXPECT_EQ(h.mixerDb("MusicVol"), r.musicDb);
        EXPECT_EQ(h.mixerDb("SfxVol"), r.sfxDb);
        EXPECT_EQ(h.get<Toggle>("Canvas/home/rect/panel/settings/music")->isOn(), r.musicOn);
        EXPECT_EQ(h.get<Toggle>("Canvas/home/rect/panel/settings/sfx")->isOn(), r.sfxOn);
        // The toggles' handlers store the same 0 again; nothing is written for what is absent.
        EXPECT_EQ(h.prefs.hasKey("music"), r.music != absent);
        EXPECT_EQ(h.prefs.getInt("music", absent), r.musicAfter);
        EXPECT_EQ(h.prefs.getInt("sfx", absent), r.sfxAfter);
    }
}

TEST_F(SettingsTest, WithoutAMixerSetMixerStopsBeforeTouchingTheToggles) {
    PrefsStore(data).setInt("music", 0);
    HomeWorld& h = load();
    h.get<Settings>("Canvas/home/rect/panel/settings")->mixer.reset();
    h.step();
    EXPECT_EQ(h.mixerDb("MusicVol"), 0);
    EXPECT_TRUE(h.get<Toggle>("Canvas/home/rect/panel/settings/music")->isOn());
}

// A tap stores the choice at once and ramps the level over the same short time both ways: half
// way through it is at half amplitude (about -6 dB), then exactly off or on.
TEST_F(SettingsTest, TappingASwitchStoresItAndRampsItsMixerParameterTheSameBothWays) {
    HomeWorld& h = loadFaded();
    h.controller()->back(h.screen("settings"));
    const int ramp = static_cast<int>(std::lround(Settings::kSwitchSeconds * kFps));
    struct Row {
        const char* toggle;
        const char* parameter;
    } rows[] = {{"music", "MusicVol"}, {"sfx", "SfxVol"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.toggle);
        auto* toggle = h.get<Toggle>(std::string("Canvas/home/rect/panel/settings/") + r.toggle);
        for (int on : {0, 1}) {
            SCOPED_TRACE(on);
            toggle->click();
            EXPECT_EQ(h.prefs.getInt(r.toggle, -1), on);
            h.step(ramp / 2);
            const float halfWay = engine::AudioMixer::dbToGain(h.mixerDb(r.parameter));
            EXPECT_NEAR(halfWay, 0.5f, 0.15f);
            h.step(ramp);
            EXPECT_EQ(h.mixerDb(r.parameter), on ? 0 : -80);
        }
    }
    EXPECT_EQ(PrefsStore(data).getInt("music", -1), 1) << "kept in the store's file";
    // Flipped just before the home screen goes away, the switch still lands where it was going.
    h.get<Toggle>("Canvas/home/rect/panel/settings/music")->click();
    h.step();
    h.world->loadScene(0);
    h.step(2);
    EXPECT_EQ(h.mixerDb("MusicVol"), -80);
}

// With a folder where the preferences file should be, no switch can be saved: the reader still
// hears it switched, the store holds the choice for the run and knows it is not saved.
TEST_F(SettingsTest, ASwitchThatCannotBeSavedStillSwitches) {
    std::filesystem::create_directories(data + "/" + PrefsStore::fileName);
    testsupport::PrefsLog log;
    HomeWorld& h = loadFaded();
    h.controller()->back(h.screen("settings"));
    h.get<Toggle>("Canvas/home/rect/panel/settings/music")->click();
    h.step(kFps);
    EXPECT_EQ(h.mixerDb("MusicVol"), -80);
    EXPECT_EQ(h.prefs.getInt("music", -1), 0);
    EXPECT_FALSE(h.prefs.saved());
    EXPECT_EQ(log.count("not saved"), 1u) << log.all();
}

TEST_F(SettingsTest, DeleteDataForgetsEverythingAndReloadsTheFirstScene) {
    {
        PrefsStore prefs(data);
        prefs.setInt("chapter", 3);
        prefs.setInt("music", 0);
        prefs.setInt("sfx", 0);
        prefs.setInt("other", 7);
    }
    HomeWorld& h = loadFaded();
    ASSERT_EQ(h.mixerDb("MusicVol"), -80);
    Ref<story::GameController> before = h.controller();
    h.controller()->back(h.screen("settings"));
    h.button("settings/delete")->click();
    EXPECT_TRUE(h.prefs.values().empty());
    EXPECT_TRUE(PrefsStore(data).values().empty()) << "the file is emptied too";
    h.step();
    EXPECT_EQ(h.world->sceneIndex(), 0) << h.errors;
    EXPECT_FALSE(before) << "the old home is gone";
    ASSERT_NE(h.controller(), nullptr) << "and a new one is there";
    EXPECT_TRUE(h.screen("title")->activeSelf());
    h.step();
    // With nothing stored the switches read as on, and what is heard agrees with them.
    EXPECT_EQ(h.mixerDb("MusicVol"), 0);
    EXPECT_EQ(h.mixerDb("SfxVol"), 0);
    EXPECT_TRUE(h.get<Toggle>("Canvas/home/rect/panel/settings/music")->isOn());
    h.step(kFps);
    openChapters(h);
    EXPECT_EQ(h.entryLabel(2)->text, "???") << "progress is back to the first chapter";
}

TEST_F(SettingsTest, AMixerReferenceNamesTheMixerTheAudioPlaysThrough) {
    HomeWorld& h = load();
    EXPECT_NE(h.get<Settings>("Canvas/home/rect/panel/settings")->mixer, nullptr);
    EXPECT_FALSE(h.loader->buildScene("bad_mixer"));
    EXPECT_NE(h.errors.find("audio/other"), std::string::npos) << h.errors;
    EXPECT_NE(h.errors.find("/nodes/0/components/0/mixer"), std::string::npos) << h.errors;
}

}  // namespace
