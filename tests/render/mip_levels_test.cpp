// Mip levels made on the CPU: each halves the one above down to 1 x 1, every pixel the rounded
// average of its block, an odd edge's last pixel folded into the block beside it.
#include "engine/render/mip_levels.hpp"

#include <gtest/gtest.h>

namespace {

using engine::halvedLevels;
using engine::mippedBytes;

TEST(MipLevels, EachHalvesTheOneAboveDownToOnePixel) {
    struct Case {
        int w, h;
        std::vector<std::pair<int, int>> sizes;
    } const cases[] = {
        {8, 8, {{4, 4}, {2, 2}, {1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},
        {1, 4, {{1, 2}, {1, 1}}},
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> rgba(static_cast<size_t>(c.w) * c.h * 4, 7);
        auto levels = halvedLevels(c.w, c.h, rgba.data());
        ASSERT_EQ(levels.size(), c.sizes.size()) << c.w << " x " << c.h;
        size_t bytes = rgba.size();
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].width, c.sizes[i].first);
            EXPECT_EQ(levels[i].height, c.sizes[i].second);
            EXPECT_EQ(levels[i].rgba, std::vector<uint8_t>(levels[i].rgba.size(), 7))
                << "a flat picture stays flat";
            bytes += levels[i].rgba.size();
        }
        EXPECT_EQ(mippedBytes(c.w, c.h), bytes);
    }
}

TEST(MipLevels, APixelIsTheRoundedAverageOfItsBlock) {
    // 2 x 2: red channel 0, 255, 255, 255 -> 191.25; alpha 0, 0, 0, 255 -> 63.75.
    const std::vector<uint8_t> rgba = {0, 10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 40, 0, 255};
    auto levels = halvedLevels(2, 2, rgba.data());
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].rgba, (std::vector<uint8_t>{191, 25, 0, 64}));
}

}  // namespace
