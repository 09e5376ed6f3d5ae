// A picture's border: its pieces hold every texel a filtered drawing of the whole picture could
// show, never overlap, and leave most of a frame's clear middle out; pictures whose middle is not
// clear have none.
#include "engine/render/picture_border.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Picture {
    int w, h;
    std::vector<uint8_t> rgba;
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

/// A picture whose alpha at each texel is `alpha(x, y)`, its colour grey.
Picture picture(int w, int h, const std::function<int(int, int)>& alpha) {
    Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 128)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = static_cast<uint8_t>(alpha(x, y));
    return p;
}

/// A paper frame: a rim `rim` texels wide, and shading in the corners out from an ellipse
/// `reach` of the way to them (as the chapters' frame has it).
int paperFrame(int x, int y, int w, int h, int rim, float reach) {
    if (x < rim || y < rim || x >= w - rim || y >= h - rim) return 200;
    float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w) * 2 - 1;
    float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * 2 - 1;
    return std::sqrt(u * u + v * v) / std::sqrt(2.0f) > reach ? 30 : 0;
}

struct Case {
    const char* name;
    Picture picture;
    double leftOutAtLeast;  // share of the picture; 0: no border at all
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PictureBorder : public ::testing::TestWithParam<Case> {};

/// Checks pieces found with `margin`: inside the picture, none overlapping another, nothing
/// visible within the margin of what they leave out, and at least this share of it left out.
void expectBorder(const Picture& p, const std::vector<TexelRect>& pieces, int margin, double leftOutAtLeast) {
    if (leftOutAtLeast == 0) {
        EXPECT_TRUE(pieces.empty());
        return;
    }
    ASSERT_FALSE(pieces.empty());
    // Which piece holds each texel: exactly one, or none.
    std::vector<int> holder(static_cast<size_t>(p.w) * p.h, 0);
    for (const TexelRect& r : pieces) {
        ASSERT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= p.w && r.y1 <= p.h && r.x0 < r.x1 && r.y0 < r.y1)
            << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) ++holder[static_cast<size_t>(y) * p.w + x];
    }
    long leftOut = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            int n = holder[static_cast<size_t>(y) * p.w + x];
            ASSERT_LE(n, 1) << "pieces overlap at " << x << ", " << y;
            if (n == 1) continue;
            ++leftOut;
            for (int dy = -margin; dy <= margin; ++dy)
                for (int dx = -margin; dx <= margin; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h) continue;
                    ASSERT_EQ(p.alpha(nx, ny), 0)
                        << x << ", " << y << " is left out beside " << nx << ", " << ny;
                }
        }
    EXPECT_GE(static_cast<double>(leftOut) / (p.w * p.h), leftOutAtLeast);
}

// At the picture's own level, and with the margin of one mip level (which leaves out less).
TEST_P(PictureBorder, HoldsEverythingAFilteredDrawingCouldRead) {
    const Case& c = GetParam();
    const ClearMiddle middle = findClearMiddle(c.picture.w, c.picture.h, c.picture.rgba.data());
    for (int margin : {kBorderMargin, 2 * kBorderMargin}) {
        SCOPED_TRACE(margin);
        expectBorder(c.picture, borderPieces(middle, margin), margin,
                     margin == kBorderMargin ? c.leftOutAtLeast : c.leftOutAtLeast * 0.8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureBorder,
    ::testing::Values(
        Case{"paper frame", picture(80, 128, [](int x, int y) { return paperFrame(x, y, 80, 128, 4, 0.8f); }),
             0.6},
        Case{
            "frame with a speck inside",
            picture(80, 128,
                    [](int x, int y) { return x == 46 && y == 70 ? 5 : paperFrame(x, y, 80, 128, 4, 0.8f); }),
            0.5},
        Case{"wide rim on the left only", picture(60, 60, [](int x, int) { return x < 20 ? 255 : 0; }), 0.4},
        Case{"clear all over", picture(40, 40, [](int, int) { return 0; }), 0.6},
        Case{"opaque page", picture(40, 64, [](int, int) { return 255; }), 0},
        Case{"clear only near the centre",
             picture(64, 64,
                     [](int x, int y) { return std::abs(x - 32) < 10 && std::abs(y - 32) < 10 ? 0 : 90; }),
             0},
        Case{"a dot on the centre", picture(64, 64, [](int x, int y) { return x == 32 && y == 32 ? 1 : 0; }),
             0}));

}  // namespace
