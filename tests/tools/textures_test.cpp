/*
 * Checks the generated effect textures in two ways: by calling makeTexture and measuring its
 * pixels, and by reading back the PNG files the build wrote. One table of expected sizes and
 * channel use drives the general tests, so a new texture needs a row there. A further test looks
 * at particular pixels and averages that give single textures their meaning. Pixel checks use
 * tolerances, except where a channel must be flat or two runs must agree.
 */
#include "tools/textures/textures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using story::textures::Image;
using story::textures::makeTexture;
using story::textures::textureNames;

namespace {

struct Expected {
    const char* name;
    int size;
    // In order of the four bytes of a pixel. False is a demand too: the channel must then hold a
    // single value.
    bool varies[4];  // which channels must carry something (not one flat value)
    bool tiles;      // wraps seamlessly at its edges
};

const Expected kTextures[] = {
    {"Lumora_TV_BrokenGlass1", 1024, {true, true, true, true}, false},
    {"Lumora_TV_Vignetting1", 512, {true, true, true, false}, false},
    {"Lumora_Atmosphere_Rain_FX", 512, {true, true, true, true}, true},
    {"Lumora_VHS1", 512, {true, true, true, true}, true},
    {"Lumora_VHS2", 512, {true, true, true, true}, true},
    {"Lumora_Broken_Screen1", 1024, {true, true, true, true}, false},
    {"_Glintra_WaterTXT", 512, {true, true, true, true}, true},
};

// Mean absolute difference between two columns (or rows) of one channel.
double lineDiff(const Image& img, int c, int a, int b, bool columns) {
    double sum = 0;
    // The number of pixels along the line: a column is as long as the image is high, a row as long
    // as it is wide.
    int n = columns ? img.height : img.width;
    for (int i = 0; i < n; ++i) {
        int va = columns ? img.at(a, i, c) : img.at(i, a, c);
        int vb = columns ? img.at(b, i, c) : img.at(i, b, c);
        sum += std::abs(va - vb);
    }
    return sum / n;
}

// Width and height from a PNG file's header chunk; 0 when it is not a PNG.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the size test below turns into 0
    // by 0.
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the 8-byte signature, the chunk's length and type at 4 bytes each, then
    // width and height. Testing the size first keeps the comparison inside the buffer.
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin())) return {0, 0};
    // PNG stores numbers with the highest byte first: 0, 0, 4, 0 reads as 4 * 256 = 1024.
    auto be = [&](size_t o) { return (b[o] << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3]; };
    return {be(16), be(20)};
}

}  // namespace

TEST(EffectTextures, EachIsSizedDeterministicAndUsesItsChannels) {
    ASSERT_EQ(textureNames().size(), std::size(kTextures));
    for (const auto& e : kTextures) {
        SCOPED_TRACE(e.name);
        Image img = makeTexture(e.name);
        // The size checks are fatal because the loops below index pixels by these dimensions.
        ASSERT_EQ(img.width, e.size);
        ASSERT_EQ(img.height, e.size);
        ASSERT_EQ(img.rgba.size(), static_cast<size_t>(e.size) * e.size * 4);
        EXPECT_EQ(img.rgba, makeTexture(e.name).rgba) << "fixed seeds must give the same pixels every build";
        for (int c = 0; c < 4; ++c) {
            // Starting from the opposite extremes lets the first sample set both. Every third
            // pixel in each direction is looked at.
            int lo = 255, hi = 0;
            for (int y = 0; y < img.height; y += 3)
                for (int x = 0; x < img.width; x += 3) {
                    lo = std::min<int>(lo, img.at(x, y, c));
                    hi = std::max<int>(hi, img.at(x, y, c));
                }
            if (e.varies[c])
                EXPECT_GT(hi - lo, 40) << "channel " << c << " is nearly flat";
            else
                EXPECT_EQ(lo, hi) << "channel " << c << " should be one value";
        }
        if (!e.tiles) continue;
        // Across the wrap the step is no bigger than between neighbours inside.
        for (int c = 0; c < 4; ++c) {
            for (bool columns : {true, false}) {
                // The typical step between neighbouring lines, sampled at every seventh pair, is
                // the yardstick for the seam.
                double inside = 0;
                for (int i = 0; i + 1 < e.size; i += 7) inside += lineDiff(img, c, i, i + 1, columns);
                inside /= (e.size + 6) / 7;
                // With a typical step of 2 the seam may differ by up to 4.2. The added 1.0 leaves
                // room for rounding in a channel so smooth that its typical step is near zero.
                EXPECT_LE(lineDiff(img, c, 0, e.size - 1, columns), inside * 1.6 + 1.0)
                    << "channel " << c << (columns ? " left/right" : " top/bottom") << " seam";
            }
        }
    }
}

TEST(EffectTextures, MapsHoldWhatTheEffectsReadFromThem) {
    Image vignette = makeTexture("Lumora_TV_Vignetting1");
    EXPECT_GT(vignette.at(256, 256, 0), 240);
    // The four corners must be dark, while the centre above is nearly white.
    for (auto [x, y] : {std::pair{0, 0}, {511, 0}, {0, 511}, {511, 511}}) EXPECT_LT(vignette.at(x, y, 0), 30);
    EXPECT_GT(vignette.at(256, 128, 0), vignette.at(256, 20, 0));

    // A normal map: it always faces out of the surface and leans evenly every way.
    Image water = makeTexture("_Glintra_WaterTXT");
    // Directions are stored as bytes, with 127.5 standing for no lean. Leans that cancel out bring
    // both averages near it, and a smallest z above 140 keeps every normal on the outward side.
    double sx = 0, sy = 0;
    int minZ = 255;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            sx += water.at(x, y, 0);
            sy += water.at(x, y, 1);
            minZ = std::min<int>(minZ, water.at(x, y, 2));
        }
    EXPECT_NEAR(sx / (512 * 512), 127.5, 4);
    EXPECT_NEAR(sy / (512 * 512), 127.5, 4);
    EXPECT_GT(minZ, 140);

    // The screen is broken hardest at its impact point.
    Image screen = makeTexture("Lumora_Broken_Screen1");
    // The products 634.88 and 409.6 are cut to pixel 634, 409.
    int ix = static_cast<int>(1024 * 0.62f), iy = static_cast<int>(1024 * 0.40f);
    EXPECT_GT(screen.at(ix, iy, 0), 200);
    EXPECT_GT(screen.at(ix, iy, 3), 250);
    // Compares a pixel near the bottom left corner with one 100 pixels left of the impact, so the
    // channel must be weaker far away.
    EXPECT_LT(screen.at(10, 1010, 3), screen.at(ix - 100, iy, 3));

    // Rain's drop normals are flat (0.5) where there is no drop.
    Image rain = makeTexture("Lumora_Atmosphere_Rain_FX");
    // Every fourth pixel both ways gives 128 * 128 = 16384 samples, of which more than 8192 must
    // be flat. A value of 0.5 is 127.5 in bytes, stored as 128.
    int flat = 0;
    for (int y = 0; y < 512; y += 4)
        for (int x = 0; x < 512; x += 4) flat += rain.at(x, y, 0) == 128 && rain.at(x, y, 1) == 128;
    EXPECT_GT(flat, 128 * 128 / 2);

    // An unknown name yields an image of zero width.
    EXPECT_EQ(makeTexture("Lumora_Nothing").width, 0);
}

TEST(EffectTextures, TheBuildWroteEachIntoTheAssets) {
    for (const auto& e : kTextures) {
        std::string path = std::string(STORY_BINARY_DIR) + "/assets/" + e.name + ".png";
        // Compares sizes from the header alone, not pixels. A missing or damaged file reads as 0
        // by 0 and fails with its path shown.
        EXPECT_EQ(pngSize(path), std::make_pair(e.size, e.size)) << path;
    }
}
