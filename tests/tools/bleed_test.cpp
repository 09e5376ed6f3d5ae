#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/picture_bleed.hpp"

namespace {

using story::art::bleedIntoTransparent;

// Visible pixels keep their colour, transparent ones stay transparent, and those near something
// visible take its colour: a transparent pixel between red and blue takes their average.
TEST(PictureBleed, TransparentPixelsTakeTheirVisibleNeighboursColourAndStayTransparent) {
    std::vector<uint8_t> px = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    bleedIntoTransparent(5, 1, px.data());
    const std::vector<uint8_t> expected = {255, 0,   0, 255, 127, 0, 127, 0, 0,   0,
                                           255, 255, 0, 0,   255, 0, 0,   0, 255, 0};
    EXPECT_EQ(px, expected);
}

TEST(PictureBleed, AWhollyTransparentOrOpaquePictureIsLeftAlone) {
    std::vector<uint8_t> clear(4 * 4 * 4, 0), opaque(4 * 4 * 4, 200);
    const auto clearBefore = clear, opaqueBefore = opaque;
    bleedIntoTransparent(4, 4, clear.data());
    bleedIntoTransparent(4, 4, opaque.data());
    EXPECT_EQ(clear, clearBefore);
    EXPECT_EQ(opaque, opaqueBefore);
}

// The build's pictures come out bled: around the visible part of a sprite, no transparent pixel
// keeps the black a drawing tool leaves there.
TEST(PictureBleed, TheBuildsSpritesAreBled) {
    for (const char* name : {"art/home/glow.png", "art/panels/calendar/marker.png"}) {
        SCOPED_TRACE(name);
        int w = 0, h = 0, n = 0;
        stbi_uc* rgba = stbi_load((std::string(STORY_BUILD_ASSETS_DIR) + "/" + name).c_str(), &w, &h, &n, 4);
        ASSERT_NE(rgba, nullptr);
        int edge = 0, black = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 1; x < w; ++x) {
                const stbi_uc* a = rgba + (static_cast<size_t>(y) * w + x - 1) * 4;
                const stbi_uc* b = a + 4;
                const stbi_uc* clear = a[3] == 0 && b[3] > 0 ? a : b[3] == 0 && a[3] > 0 ? b : nullptr;
                if (!clear) continue;
                ++edge;
                if (clear[0] == 0 && clear[1] == 0 && clear[2] == 0) ++black;
            }
        stbi_image_free(rgba);
        EXPECT_GT(edge, 0) << "the sprite has a visible edge";
        EXPECT_EQ(black, 0);
    }
}

}  // namespace
