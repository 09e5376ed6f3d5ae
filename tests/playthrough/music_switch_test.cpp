// What a person would hear: the start scene's music, then silence once "MusicVol" is at -80 dB.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/story_app.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/virtual_audio_device.hpp"
#include "engine/data/resources.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "game/home/music_source.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

double rms(const std::vector<float>& stereo, double fromSeconds, double toSeconds) {
    size_t from = static_cast<size_t>(fromSeconds * 48000) * 2,
           to = static_cast<size_t>(toSeconds * 48000) * 2;
    to = std::min(to, stereo.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(stereo[i]) * stereo[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

TEST(MusicSwitch, MusicIsHeardUntilItsParameterGoesToMinus80Decibels) {
    engine::OffscreenContext context(540, 960);
    ASSERT_TRUE(context.ok()) << context.error();
    story::Options o;
    o.headless = true;
    o.assetsDir = std::string(STORY_BINARY_DIR) + "/assets";
    o.dataDir = testsupport::scratchDir("music-switch");
    story::StoryApp app(o);
    auto* device = app.world().service<engine::AudioSystem>().virtualDevice();
    ASSERT_NE(device, nullptr);
    device->startCapture();
    ASSERT_TRUE(app.loadStartScene());
    ASSERT_EQ(app.runScript(std::string(STORY_SOURCE_DIR) + "/assets/demo/music-off.script"), 0);
    auto heard = device->takeCaptured();
    ASSERT_GT(heard.size(), size_t(4.9 * 48000 * 2));
    EXPECT_GT(rms(heard, 0.5, 2.9), 0.01) << "the music plays";
    EXPECT_EQ(rms(heard, 3.1, 4.9), 0.0) << "and then nothing at all";
}

// Chapters one and two share a song: back home after chapter one it plays on, and chapter two's
// opening stops it for the quote and then carries it on from where it was, not from the start.
TEST(MusicSwitch, ChapterTwoCarriesChapterOnesSongOnFromWhereItWas) {
    engine::OffscreenContext context(540, 960);
    ASSERT_TRUE(context.ok()) << context.error();
    story::Options o;
    o.headless = true;
    o.assetsDir = std::string(STORY_BINARY_DIR) + "/assets";
    o.dataDir = testsupport::scratchDir("song-carries-on");
    std::filesystem::copy_file(std::string(STORY_SOURCE_DIR) + "/tests/fixtures/progress/chapter2-open.txt",
                               o.dataDir + "/prefs.txt", std::filesystem::copy_options::overwrite_existing);
    story::StoryApp app(o);
    ASSERT_TRUE(app.loadStartScene());
    // What chapter one leaves playing on the home screen: its song, 20 s in.
    engine::AudioSource* music = story::musicSource();
    ASSERT_NE(music, nullptr);
    engine::Ref<engine::AudioClip> song(
        app.world().service<engine::Resources>().get<engine::AudioClip>("audio/music/chapter12"));
    ASSERT_TRUE(song);
    music->setClip(song);
    music->play();
    const int64_t left = 20 * engine::kMixerRate;
    music->setTimeSamples(left);
    const std::string script = testsupport::scratchDir("song-carries-on-script") + "/open.script";
    std::ofstream(script) << "wait 1.5\ntap Canvas/home/panel/title/play\nwait 1.2\n"
                             "tap Canvas/home/panel/chapters/scroll/list/2\nwait 0.5\n"
                             "tap \"Canvas/home/panel/chp title/arrow\"\nwait 10\n"
                             "expect scene 2\nexpect field Canvas/stage:FadeGroup.alpha 1\n";
    ASSERT_EQ(app.runScript(script), 0);
    music = story::musicSource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip().get(), song.get());
    EXPECT_TRUE(music->isPlaying());
    // It went on from at least where it was (plus the home screen's seconds before the opening),
    // and not by more than the whole run: a fresh start would be a few seconds in.
    const int64_t at = music->timeSamples();
    EXPECT_GT(at, left + 2 * engine::kMixerRate);
    EXPECT_LT(at, left + 25 * engine::kMixerRate);
}

}  // namespace
