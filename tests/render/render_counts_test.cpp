// What the render layer counts as it holds it: textures from their pixels in memory to their
// storage on the GL (every mip level) and back, pictures handed back by a headless run, render
// targets, materials. A soak test reads these counts to find what a round trip leaves behind.
#include "engine/render/render_counts.hpp"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/render/gpu.hpp"
#include "engine/render/mip_levels.hpp"
#include "engine/render/screenshot.hpp"
#include "render_test_support.hpp"

namespace story_test {
namespace {

class RenderCountsTest : public GlTest {
protected:
    /// The counts now, less those when the test began.
    RenderCounts change() const {
        RenderCounts now = renderCounts();
        return {now.materials - base.materials, now.textures - base.textures,
                now.renderTargets - base.renderTargets, now.pixelBytes - base.pixelBytes,
                now.glBytes - base.glBytes};
    }
    RenderCounts base = renderCounts();
};

std::vector<uint8_t> grey(int w, int h) { return std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 128); }

TEST_F(RenderCountsTest, ATextureIsCountedInMemoryUntilItsUploadThenOnTheGlWithItsMipLevels) {
    auto px = grey(8, 4);
    Texture* t = Texture::fromPixels(8, 4, px.data());
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 8 * 4 * 4, 0}));
    ASSERT_NE(t->glName(), 0u);
    // Uploaded: the pixels in memory are gone, the GL holds them, four bytes a pixel.
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, 8 * 4 * 4}));
    // Drawn well below its size it gets mip levels: 4 x 2, 2 x 1 and 1 x 1 besides.
    t->requestMipmaps();
    t->glName();
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, (32 + 8 + 2 + 1) * 4}));
    // New pixels wait in memory beside the old storage until the next use uploads them.
    auto bigger = grey(16, 16);
    t->setPixels(16, 16, bigger.data());
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 16 * 16 * 4, (32 + 8 + 2 + 1) * 4}));
    t->glName();
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, (256 + 64 + 16 + 4 + 1) * 4}));
    destroyNow(t);
    EXPECT_EQ(change(), RenderCounts{});

    // Freed before its upload, its pixels go with it.
    destroyNow(Texture::fromPixels(8, 4, px.data()));
    EXPECT_EQ(change(), RenderCounts{});
}

TEST_F(RenderCountsTest, APictureHandedBackByAFrameThatDidNotDrawItLeavesTheGl) {
    const std::string dir = std::string(STORY_BINARY_DIR) + "/tests/scratch/render-counts";
    std::filesystem::create_directories(dir);
    PixelImage picture{4, 4, grey(4, 4)};
    ASSERT_TRUE(Screenshot::writePng(dir + "/grey.png", picture));
    Texture::setPictureDecoding(PictureDecoding::WhenDrawn);
    Texture* t = Texture::load(dir + "/grey.png");
    Texture::setPictureDecoding(PictureDecoding::AtLoad);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, 0})) << "only its size is read at load";
    t->glName();
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, 16 * 4}));
    gpu::finishFrameStats();  // a frame later, nothing has asked for it
    Texture::releasePicturesUnusedThisFrame();
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, 0}));
    t->glName();  // read from its file again
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, 16 * 4}));
    destroyNow(t);
    EXPECT_EQ(change(), RenderCounts{});
}

// A picture from a file that is on the GL already when it is first drawn small has its levels made
// from its file on a worker: drawn without them meanwhile, with them once they are there. Its
// levels average its pixels: a fine red and green check drawn at an eighth of its size is their mix.
TEST_F(RenderCountsTest, APictureOnTheGlGetsItsLevelsFromItsFileOnAWorker) {
    const std::string dir = std::string(STORY_BINARY_DIR) + "/tests/scratch/render-counts";
    std::filesystem::create_directories(dir);
    PixelImage check{64, 64, std::vector<uint8_t>(64 * 64 * 4, 255)};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &check.rgba[(static_cast<size_t>(y) * 64 + x) * 4];
            p[(x + y) % 2 ? 0 : 1] = 0;
            p[2] = 0;
        }
    ASSERT_TRUE(Screenshot::writePng(dir + "/check.png", check));
    Texture* t = Texture::load(dir + "/check.png");
    ASSERT_NE(t, nullptr);
    t->glName();
    EXPECT_EQ(change(), (RenderCounts{0, 1, 0, 0, 64 * 64 * 4})) << "uploaded, its pixels let go";

    makeCamera();
    makeCanvas();
    addImage(canvas->node(), {0, 0}, {8, 8}, Color::white(), t);  // 64 pixels in 8 or fewer
    world->step();
    ASSERT_TRUE(t->mipmapped()) << "drawn well below its size";
    EXPECT_EQ(change().glBytes, 64u * 64 * 4) << "drawn without its levels while they are made";
    for (int frames = 0; frames < 5000 && change().glBytes == 64 * 64 * 4; ++frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        world->step();
    }
    EXPECT_EQ(change().glBytes, mippedBytes(64, 64));
    const Color mixed = atCanvas(frame(), {0, 0});
    EXPECT_NEAR(mixed.r, 0.5f, 0.06f);
    EXPECT_NEAR(mixed.g, 0.5f, 0.06f);
    destroyNow(t);
}

TEST_F(RenderCountsTest, RenderTargetsAndMaterialsAreCountedWhileTheyLive) {
    auto* target = makeObject<RenderTexture>(10, 6);
    EXPECT_EQ(change(), (RenderCounts{0, 1, 1, 0, 0}));
    ASSERT_NE(target->framebuffer(), 0u);
    EXPECT_EQ(change(), (RenderCounts{0, 1, 1, 0, 10 * 6 * 4}));
    destroyNow(target);

    RenderTexture* borrowed = RenderTexture::getTemporary(8, 8);
    borrowed->glName();
    RenderTexture::releaseTemporary(borrowed);
    EXPECT_EQ(change(), (RenderCounts{0, 1, 1, 0, 8 * 8 * 4})) << "kept by the pool";
    RenderTexture::clearPool();
    EXPECT_EQ(change(), RenderCounts{});

    Material* m = Material::create(fixtureShader("tint"));
    Material* other = Material::create(static_cast<Shader*>(nullptr));
    EXPECT_EQ(change(), (RenderCounts{2, 0, 0, 0, 0}));
    destroyNow(m);
    destroyNow(other);
    EXPECT_EQ(change(), RenderCounts{});
}

}  // namespace
}  // namespace story_test
