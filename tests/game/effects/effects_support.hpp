// Shared set-up of the effect tests: the offscreen GL world of the render
// tests with a main camera and a canvas at a chosen screen size, a fixture
// picture made in code (shapes, stripes, bright spots, a dark band) drawn
// over the whole screen, and ways to compare captured frames by region.
#pragma once

#include <cstdint>
#include <vector>

#include "render_test_support.hpp"

namespace story_test {

/// A part of the picture in shares of its width and height, from the top left.
struct Region {
    float x0, y0, x1, y1;
};

/// Where the fixture picture has what the glow tests look at.
inline constexpr Region kBrightSpot{0.70f, 0.485f, 0.74f, 0.515f};  // inside the largest bright spot
inline constexpr Region kHalo{0.775f, 0.49f, 0.795f, 0.51f};        // dark ground beside that spot
inline constexpr Region kDarkBand{0.05f, 0.84f, 0.95f, 0.96f};      // background, far from any shape
inline constexpr Region kWhole{0, 0, 1, 1};

/// The fixture picture as RGBA rows from the top.
std::vector<uint8_t> fixturePicture(int width, int height);

struct FrameDiff {
    int maxChannel = 0;  // largest difference of one channel, in 1/255 steps
    double meanAbs = 0;  // mean absolute difference over the colour channels, in 1/255 steps
};
FrameDiff compare(const PixelImage& a, const PixelImage& b, Region region = kWhole);
/// Mean of one channel (0 red, 1 green, 2 blue; -1 all three) over a region, in 1/255 steps.
double meanLevel(const PixelImage& img, Region region, int channel = -1);

class EffectsTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Starts over: a new world with a main camera and a canvas, no picture.
    void freshWorld();
    /// Sets the screen size (the camera draws at it) before anything is made.
    void useScreen(int width, int height);
    /// Covers the screen with the fixture picture, one texel per pixel.
    void showFixturePicture();
    template <class T>
    T* addEffect() {
        return camera->node()->addComponent<T>();
    }
    Ref<Texture> picture;
};

}  // namespace story_test
