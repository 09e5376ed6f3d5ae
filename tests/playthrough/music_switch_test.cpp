// What a person would hear: the start scene's music, then silence once "MusicVol" is at -80 dB.
#include <gtest/gtest.h>

#include <cmath>

#include "app/story_app.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/virtual_audio_device.hpp"
#include "engine/platform/offscreen_context.hpp"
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

}  // namespace
