/*
 * Draws the fixture picture in code, measures captured frames by region, and builds the world that
 * an effect test runs in. The measuring functions share one step that turns a region's shares into
 * a box of pixels, so a region keeps its place at any screen size. The picture is made at the
 * screen size of the moment, so a test sets the size first. The fixture holds the picture's
 * texture beside the world, and starting over drops the world before the texture its image draws.
 */
#include "effects_support.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace story_test {
namespace {

struct Rgb {
    float r, g, b;
};

void put(std::vector<uint8_t>& px, int w, int x, int y, Rgb c) {
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
    p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
    p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
    p[3] = 255;
}

struct Box {
    int x0, y0, x1, y1;
};

// Cuts each edge down to a whole pixel; callers leave x1 and y1 out. At a width of 96 the bright
// spot's 0.70 to 0.74 becomes 67.2 to 71.04, so columns 67 to 70. A region narrower than a pixel
// can come out empty.
Box pixels(const PixelImage& img, Region r) {
    auto at = [](float share, int size) { return std::clamp(static_cast<int>(share * size), 0, size); };
    return {at(r.x0, img.width), at(r.y0, img.height), at(r.x1, img.width), at(r.y1, img.height)};
}

}  // namespace

std::vector<uint8_t> fixturePicture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    // Distances in shares of the width, so the picture keeps its look at any size.
    auto inDisc = [&](float u, float v, float cu, float cv, float radius) {
        // v runs over the height, so it is scaled to shares of the width to keep the discs round:
        // at 96 x 160 a v distance of 0.06 counts as 0.1.
        float du = u - cu, dv = (v - cv) * static_cast<float>(h) / static_cast<float>(w);
        return du * du + dv * dv <= radius * radius;
    };
    // At least 2, since w / 48 is 0 for widths under 48 and the stripe test below divides by it.
    int stripe = std::max(2, w / 48);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            // A night-blue ground below the glow's threshold, darker towards the bottom.
            Rgb c{0.05f - 0.03f * v, 0.07f - 0.04f * v, 0.13f - 0.06f * v};
            bool inStripes = u > 0.08f && u < 0.46f && v > 0.08f && v < 0.30f;
            if (inStripes && (x / stripe) % 2 == 0) c = {0.62f, 0.6f, 0.66f};
            if (inDisc(u, v, 0.70f, 0.21f, 0.14f)) c = {0.82f, 0.16f, 0.12f};
            if (u > 0.10f && u < 0.58f && v > 0.40f && v < 0.55f) c = {0.28f, 0.44f, 0.34f};
            if (inDisc(u, v, 0.34f, 0.475f, 0.06f)) c = {0.12f, 0.2f, 0.5f};
            // kBrightSpot lies inside this disc, and kHalo starts at 0.775, just past its right
            // edge at 0.765, so the three must move together.
            if (inDisc(u, v, 0.72f, 0.50f, 0.045f)) c = {0.86f, 0.82f, 0.72f};
            if (inDisc(u, v, 0.84f, 0.58f, 0.025f)) c = {0.8f, 0.78f, 0.7f};
            if (inDisc(u, v, 0.62f, 0.64f, 0.02f)) c = {0.9f, 0.72f, 0.3f};
            put(px, w, x, y, c);
        }
    return px;
}

FrameDiff compare(const PixelImage& a, const PixelImage& b, Region region) {
    FrameDiff d;
    // Frames of different sizes count as fully different, so a check for equal frames fails
    // instead of indexing one with the other's width.
    if (a.width != b.width || a.height != b.height) {
        d.maxChannel = 255;
        d.meanAbs = 255;
        return d;
    }
    Box box = pixels(a, region);
    long sum = 0, count = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                size_t i = (static_cast<size_t>(y) * a.width + x) * 4 + ch;
                int diff = std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
                d.maxChannel = std::max(d.maxChannel, diff);
                sum += diff;
                ++count;
            }
    // An empty box gives 0, which reads as no difference.
    d.meanAbs = count ? static_cast<double>(sum) / static_cast<double>(count) : 0;
    return d;
}

double meanLevel(const PixelImage& img, Region region, int channel) {
    Box box = pixels(img, region);
    long sum = 0, count = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                if (channel >= 0 && ch != channel) continue;
                sum += img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + ch];
                ++count;
            }
    return count ? static_cast<double>(sum) / static_cast<double>(count) : 0;
}

void EffectsTest::SetUp() {
    GlTest::SetUp();
    makeCamera();
    makeCanvas();
}

void EffectsTest::freshWorld() {
    // Only the world is replaced; the context stays, and the screen size with it. The picture may
    // still be empty here, when a test starts over before showing one.
    world.reset();
    destroyNow(picture);
    world = std::make_unique<World>();
    makeCamera();
    makeCanvas();
}

void EffectsTest::TearDown() {
    GlTest::TearDown();
    destroyNow(picture);
}

void EffectsTest::useScreen(int width, int height) { context->resize(width, height); }

void EffectsTest::showFixturePicture() {
    int w = Screen::width(), h = Screen::height();
    std::vector<uint8_t> px = fixturePicture(w, h);
    picture = Texture::fromPixels(w, h, px.data());
    addImage(canvas->node(), {0, 0}, {static_cast<float>(w), static_cast<float>(h)}, Color::white(),
             picture.get());
}

}  // namespace story_test
