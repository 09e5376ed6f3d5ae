// The mixer described by data: the story's own mixer file, decibel parameters and group gains,
// and a clear error for each kind of mistake in a description.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio_error.hpp"
#include "engine/audio/audio_mixer.hpp"

using namespace engine;

namespace {

TEST(Mixer, TheStoryMixerHasMusicAndSfxUnderMaster) {
    // Read from the source tree, so an edit to the shipped mixer.json can fail this test.
    AudioMixer m = AudioMixer::fromFile(std::string(STORY_SOURCE_DIR) + "/assets/audio/mixer.json");
    ASSERT_EQ(m.groupIndex("Master"), 0);
    // Strictly above 0, so neither name may resolve to Master's own index.
    ASSERT_GT(m.groupIndex("Music"), 0);
    ASSERT_GT(m.groupIndex("Sfx"), 0);
    // Starts at 1 so that reading 0 below proves getFloat wrote to it.
    float db = 1;
    ASSERT_TRUE(m.getFloat("MusicVol", db));
    EXPECT_EQ(db, 0.0f);
    ASSERT_TRUE(m.getFloat("SfxVol", db));
    EXPECT_EQ(db, 0.0f);

    // Switching music off silences only the music; the value lasts until set again.
    EXPECT_TRUE(m.setFloat("MusicVol", -80));
    // Compared exactly: plain conversion of -80 dB would give 0.0001, so the mixer has to treat
    // that level as true silence.
    EXPECT_EQ(m.groupGain(m.groupIndex("Music")), 0.0f);
    EXPECT_EQ(m.groupGain(m.groupIndex("Sfx")), 1.0f);
    ASSERT_TRUE(m.getFloat("MusicVol", db));
    EXPECT_EQ(db, -80.0f);
    EXPECT_TRUE(m.setFloat("MusicVol", 0));
    EXPECT_EQ(m.groupGain(m.groupIndex("Music")), 1.0f);
}

TEST(Mixer, UnknownParametersAndNonNumbersAreRefused) {
    AudioMixer m = AudioMixer::fromFile(std::string(STORY_SOURCE_DIR) + "/assets/audio/mixer.json");
    // A value no parameter holds, so the check after the failed getFloat shows that a refusal
    // leaves the output untouched.
    float db = 7;
    EXPECT_FALSE(m.setFloat("musicvol", -80));  // names are exact
    EXPECT_FALSE(m.getFloat("Volume", db));
    EXPECT_EQ(db, 7.0f);
    // A refused NaN must also keep the stored level, which the next read expects to be still 0 dB.
    EXPECT_FALSE(m.setFloat("SfxVol", NAN));
    ASSERT_TRUE(m.getFloat("SfxVol", db));
    EXPECT_EQ(db, 0.0f);
}

TEST(Mixer, GainsMultiplyDownTheTree) {
    // Music gives no volume and counts as 0 dB, so its gain equals Master's, about 0.501; Quiet's
    // -20 dB brings that to about 0.0501.
    AudioMixer m = AudioMixer::fromJson(R"({
        "groups": [{"name": "Master", "volume": -6}, {"name": "Music", "parent": "Master"},
                   {"name": "Quiet", "parent": "Music", "volume": -20}],
        "parameters": [{"name": "M", "group": "Master"}, {"name": "Q", "group": "Quiet"}]})",
                                        "tree.json");
    const float master = std::pow(10.0f, -6.0f / 20);
    EXPECT_NEAR(m.groupGain(m.groupIndex("Music")), master, 1e-6);
    EXPECT_NEAR(m.groupGain(m.groupIndex("Quiet")), master * 0.1f, 1e-6);
    struct Case {
        float db, gain;
    } cases[] = {{0, 1},   {-6.0206f, 0.5f}, {-20, 0.1f}, {-79.9f, 1.0116e-4f},
                 {-80, 0}, {-200, 0},        {6.0206f, 2}};
    for (const Case& c : cases) {
        EXPECT_TRUE(m.setFloat("Q", c.db));
        // Dividing by Master's gain leaves Quiet's own. Setting 0 dB must give 1, so a parameter
        // replaces the volume from the description instead of adding to it.
        EXPECT_NEAR(m.groupGain(m.groupIndex("Quiet")) / master, c.gain, c.gain * 1e-3 + 1e-9) << c.db;
    }
    // Quiet is still at +6.0206 dB from the last case, yet a silent ancestor brings the product to
    // exactly 0.
    EXPECT_TRUE(m.setFloat("M", -80));
    EXPECT_EQ(m.groupGain(m.groupIndex("Quiet")), 0.0f);
}

TEST(Mixer, MistakesInADescriptionNameTheFileAndPath) {
    // Paths count array entries from 0. In the cycle case both parents exist, so looking up names
    // is not enough to catch it.
    struct Case {
        const char* json;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"groups": []})", "/groups: expected a non-empty array"},
        {R"({"groups": [{"volume": 0}]})", "/groups/0: missing \"name\""},
        {R"({"groups": [{"name": "A"}, {"name": "A", "parent": "A"}]})", "/groups/1/name: a second group"},
        {R"({"groups": [{"name": "A"}, {"name": "B", "parent": "C"}]})",
         "/groups/1/parent: no group named \"C\""},
        {R"({"groups": [{"name": "A"}, {"name": "B"}]})", "/groups/1: missing \"parent\""},
        {R"({"groups": [{"name": "A"}, {"name": "B", "parent": "C"}, {"name": "C", "parent": "B"}]})",
         "cycle"},
        {R"({"groups": [{"name": "A", "volume": "loud"}]})", "/groups/0/volume: expected a number"},
        {R"({"groups": [{"name": "A"}], "parameters": [{"name": "P", "group": "B"}]})",
         "/parameters/0/group: no group named \"B\""},
        {R"({"groups": [{"name": "A"}],
             "parameters": [{"name": "P", "group": "A"}, {"name": "P", "group": "A"}]})",
         "/parameters/1/name: a second parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            AudioMixer::fromJson(c.json, "bad.json");
            ADD_FAILURE() << "accepted";
        } catch (const AudioError& e) {
            // Searching backwards from position 0 can match only at the start, so the file name
            // has to come first.
            EXPECT_EQ(std::string(e.what()).rfind("bad.json: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(AudioMixer::fromFile("/nonexistent/mixer.json"), AudioError);
}

}  // namespace
