// A headless run draws only the frames its screenshots read. Whether it does, or draws every
// frame, must not change what the story does or what the screenshots show.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <memory>

#include "app/story_app.hpp"
#include "engine/platform/offscreen_context.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba{nullptr, stbi_image_free};
};

Picture readPng(const std::string& path) {
    Picture p;
    int channels = 0;
    p.rgba.reset(stbi_load(path.c_str(), &p.width, &p.height, &channels, 4));
    return p;
}

/// Plays the script at a small size; the exit code of the run.
int play(const std::string& dir, bool drawEveryFrame) {
    engine::OffscreenContext context(270, 480);
    EXPECT_TRUE(context.ok()) << context.error();
    story::Options o;
    o.headless = true;
    o.drawEveryFrame = drawEveryFrame;
    o.assetsDir = std::string(STORY_BINARY_DIR) + "/assets";
    o.dataDir = dir + "/data";
    o.shotsDir = dir;
    o.seed = 7;
    story::StoryApp app(o);
    if (!app.loadStartScene()) return -1;
    int result = app.runScript(std::string(STORY_SOURCE_DIR) + "/tests/playthrough/drawn-or-not.script");
    EXPECT_EQ(app.lastRun().framesDrawn == app.lastRun().frames, drawEveryFrame);
    return result;
}

TEST(DrawnFrames, APlayMeetsTheSameExpectationsAndEndsOnTheSamePictureDrawnOrNot) {
    std::string every = testsupport::scratchDir("drawn-every-frame");
    std::string some = testsupport::scratchDir("drawn-for-shots");
    ASSERT_EQ(play(every, true), 0);
    ASSERT_EQ(play(some, false), 0);
    for (const char* shot : {"quote", "steam"}) {
        Picture a = readPng(every + "/" + shot + ".png"), b = readPng(some + "/" + shot + ".png");
        ASSERT_TRUE(a.rgba && b.rgba) << shot;
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        // Glyphs may land elsewhere in the text atlas, so allow a step or two of filtering.
        size_t n = static_cast<size_t>(a.width) * a.height * 4, off = 0;
        int worst = 0;
        for (size_t i = 0; i < n; ++i) {
            int d = std::abs(int(a.rgba.get()[i]) - int(b.rgba.get()[i]));
            worst = std::max(worst, d);
            if (d > 2) ++off;
        }
        EXPECT_LE(worst, 8) << shot;
        EXPECT_LT(double(off) / double(n), 0.001) << shot << ": " << off << " values differ by more than 2";
    }
}

}  // namespace
