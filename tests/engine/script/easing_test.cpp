// Every easing curve pinned at hand-computed points.
#include "engine/script/easing.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

struct Curve {
    Ease ease;
    const char* name;
    float at[5];  // t = 0, 0.25, 0.5, 0.75, 1
};

// The samples come from putting t into each formula: InQuart at 0.25 is 0.25^4 = 0.00390625, and
// OutQuint there is 1 - 0.75^5 = 0.7626953125.
const Curve kCurves[] = {
    {Ease::Linear, "Linear", {0, 0.25f, 0.5f, 0.75f, 1}},
    {Ease::InQuad, "InQuad", {0, 0.0625f, 0.25f, 0.5625f, 1}},
    {Ease::OutQuad, "OutQuad", {0, 0.4375f, 0.75f, 0.9375f, 1}},
    {Ease::InOutQuad, "InOutQuad", {0, 0.125f, 0.5f, 0.875f, 1}},
    {Ease::InQuart, "InQuart", {0, 0.00390625f, 0.0625f, 0.31640625f, 1}},
    {Ease::InQuint, "InQuint", {0, 0.0009765625f, 0.03125f, 0.2373046875f, 1}},
    {Ease::OutQuint, "OutQuint", {0, 0.7626953125f, 0.96875f, 0.9990234375f, 1}},
    {Ease::InOutCubic, "InOutCubic", {0, 0.0625f, 0.5f, 0.9375f, 1}},
    {Ease::OutBounce, "OutBounce", {0, 0.47265625f, 0.765625f, 0.97265625f, 1}},
};

TEST(EasingTest, CurvesMatchHandComputedPointsAndClamp) {
    for (const Curve& c : kCurves) {
        SCOPED_TRACE(c.name);
        // Multiples of 0.25 are exact in binary, so the tolerance only has to cover rounding
        // inside ease().
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(ease(c.ease, i * 0.25f), c.at[i], 1e-6f) << "t = " << i * 0.25f;
        // Input outside 0 to 1 must give the exact end values, hence no tolerance here. NaN
        // compares false with everything, so its result of 0 is pinned on its own.
        EXPECT_EQ(ease(c.ease, -0.5f), 0.f);
        EXPECT_EQ(ease(c.ease, 1.5f), 1.f);
        EXPECT_EQ(ease(c.ease, NAN), 0.f);
    }
}

}  // namespace
