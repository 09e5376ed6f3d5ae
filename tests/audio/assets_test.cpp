// What the build made in <build>/assets/audio: every clip the story plays is there, decodes, and
// has a sensible length; songs loop without a jump and sound as their source renders them; the
// quotes' texts are what the story asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/audio.hpp"
#include "tests/audio/audio_fixtures.hpp"
#include "tools/audio/song.hpp"

using namespace engine;

namespace {

const std::string kBuilt = std::string(STORY_BINARY_DIR) + "/assets/audio/";
const std::string kSources = std::string(STORY_SOURCE_DIR) + "/assets/audio/";

TEST(BuiltAudio, SongsAreSeamlessLoopsOfThirtyToSixtySeconds) {
    for (const char* song : {"home", "chapter12", "chapter3", "chapter4", "chapter5"}) {
        SCOPED_TRACE(song);
        const DecodedAudio d = decodeAudioFile(kBuilt + "music/" + song + ".ogg");
        ASSERT_EQ(d.pcm.channels, 2);
        const double seconds = static_cast<double>(d.pcm.frames) / kMixerRate;
        EXPECT_GE(seconds, 30.0);
        EXPECT_LE(seconds, 60.0);
        // The step from the last frame to the first is no bigger than the steps around it.
        const auto& s = d.pcm.samples;
        const size_t second = 2 * kMixerRate;
        std::vector<float> steps;
        for (size_t i = 2; i < second; i += 2) steps.push_back(std::fabs(s[i] - s[i - 2]));
        for (size_t i = s.size() - second + 2; i < s.size(); i += 2)
            steps.push_back(std::fabs(s[i] - s[i - 2]));
        auto at = steps.begin() + static_cast<long>(steps.size() * 99 / 100);
        std::nth_element(steps.begin(), at, steps.end());
        const float usual = *at;
        EXPECT_LE(std::fabs(s[0] - s[s.size() - 2]), usual);
        EXPECT_LE(std::fabs(s[1] - s[s.size() - 1]), usual);
        EXPECT_GT(usual, 0.0f);
    }
}

TEST(BuiltAudio, ASongAsOggVorbisSoundsAsItsSourceRenders) {
    // What the tool rendered before encoding: the same song made again here.
    const synth::Song song = synth::loadSong(kSources + "music/home.json");
    const std::vector<float> source = synth::renderSong(song);
    const DecodedAudio d = decodeAudioFile(kBuilt + "music/home.ogg");
    ASSERT_EQ(d.sourceRate, kMixerRate);
    ASSERT_EQ(d.pcm.channels, 2);
    ASSERT_EQ(d.pcm.samples.size(), source.size());  // to the frame
    // Lossy, but close: what the encoding changed is far under the music, in either channel, and
    // the level is the source's. (A shifted, wrong-channel or noisy decode is as loud as the music.)
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        std::vector<float> error(source.size() / 2);
        for (size_t i = 0; i < error.size(); ++i) error[i] = d.pcm.samples[2 * i + c] - source[2 * i + c];
        const double level = fixtures::rms(source, 2, c), decoded = fixtures::rms(d.pcm.samples, 2, c);
        EXPECT_LT(20 * std::log10(fixtures::rms(error) / level), -25.0);
        EXPECT_NEAR(20 * std::log10(decoded / level), 0.0, 0.2);
    }
    // The clip the engine plays holds the same, as 16-bit samples.
    AudioClip* clip = AudioClip::load(kBuilt + "music/home.ogg");
    EXPECT_EQ(clip->samples(), d.pcm.frames);
    clip->waitUntilDecoded();
    const int16_t* held = clip->pcm()->samples();
    for (size_t i = 0; i < d.pcm.samples.size(); ++i)
        ASSERT_EQ(held[i], ClipPcm::toSample(d.pcm.samples[i])) << i;
    destroyNow(clip);
}

TEST(BuiltAudio, EveryChapterHasASpokenQuoteOfItsText) {
    bool question = false;
    for (int chapter = 1; chapter <= 5; ++chapter) {
        const std::string name = "chapter" + std::to_string(chapter);
        SCOPED_TRACE(name);
        std::ifstream in(kSources + "quotes/" + name + ".txt");
        std::string text;
        std::getline(in, text);
        EXPECT_GE(text.size(), 40u);
        EXPECT_LE(text.size(), 110u);
        question = question || text.find('?') != std::string::npos;
        const DecodedAudio d = decodeAudioFile(kBuilt + "quotes/" + name + ".ogg");
        EXPECT_EQ(d.pcm.channels, 1);
        // Spoken calmly: roughly 10 to 16 characters a second.
        const double seconds = static_cast<double>(d.pcm.frames) / kMixerRate;
        EXPECT_GT(seconds, text.size() / 16.0);
        EXPECT_LT(seconds, text.size() / 10.0 + 1.0);
    }
    EXPECT_TRUE(question) << "one of the quotes asks a question";
}

TEST(BuiltAudio, TheSoundEffectsAreShortAndNotSilent) {
    for (const char* sfx : {"click", "page_turn", "star_chime", "snip", "pop", "bat_crack"}) {
        SCOPED_TRACE(sfx);
        const DecodedAudio d = decodeAudioFile(kBuilt + "sfx/" + sfx + ".wav");
        EXPECT_LT(d.pcm.frames, 3 * kMixerRate);
        float peak = 0;
        for (float s : d.pcm.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 1.0f);
    }
}

TEST(BuiltAudio, TheMixerComesAlong) {
    AudioMixer m = AudioMixer::fromFile(kBuilt + "mixer.json");
    EXPECT_TRUE(m.hasParameter("MusicVol"));
    EXPECT_TRUE(m.hasParameter("SfxVol"));
}

}  // namespace
