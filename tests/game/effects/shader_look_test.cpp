// What the effects' shaders do to the fixture picture: the movie blur is the picture itself at
// radius 0 and departs from it more as the radius grows, alike at any resolution; the glow leaves
// the frame alone at amount 0 or above every colour's brightness, and otherwise brightens the
// bright parts in its colour while the dark ground stays as it was.
#include "effects_support.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

namespace story_test {
namespace {

using story::Lumora_Blur_Movie;
using story::Lumora_Glow_Glow_Color;

class ShaderLookTest : public EffectsTest {
protected:
    /// The fixture picture at this screen size, without effects.
    PixelImage plainPicture(int width, int height) {
        useScreen(width, height);
        showFixturePicture();
        return frame();
    }
};

TEST_F(ShaderLookTest, MovieBlurDepartsFromThePictureMoreAsItsRadiusGrows) {
    PixelImage plain = plainPicture(540, 960);
    auto* blur = addEffect<Lumora_Blur_Movie>();
    double previous = -1;
    for (float radius : {0.0f, 50.0f, 500.0f}) {
        blur->setRadius(radius);
        FrameDiff d = compare(plain, frame());
        if (radius == 0) {
            EXPECT_LE(d.maxChannel, 1);
        }
        EXPECT_GT(d.meanAbs, previous) << "radius " << radius;
        previous = d.meanAbs;
    }
}

TEST_F(ShaderLookTest, MovieBlurLooksAlikeAtAnyResolution) {
    double change[2];
    const int sizes[2][2] = {{270, 480}, {540, 960}};
    for (int i = 0; i < 2; ++i) {
        freshWorld();
        PixelImage plain = plainPicture(sizes[i][0], sizes[i][1]);
        addEffect<Lumora_Blur_Movie>()->setRadius(200);
        change[i] = compare(plain, frame()).meanAbs;
    }
    EXPECT_NEAR(change[0] / change[1], 1.0, 0.2) << change[0] << " vs " << change[1];
}

TEST_F(ShaderLookTest, GlowBrightensTheBrightPartsInItsColourAndLeavesTheDarkAlone) {
    PixelImage plain = plainPicture(540, 960);
    auto* glow = addEffect<Lumora_Glow_Glow_Color>();
    EXPECT_LE(compare(plain, frame()).maxChannel, 1);  // amount 0

    glow->setAmountThres(3, 0.99f);  // above every colour of the picture: nothing glows
    EXPECT_LE(compare(plain, frame()).maxChannel, 1);

    glow->setAmountThres(3, 0.151f);
    PixelImage glowing = frame();
    EXPECT_GT(meanLevel(glowing, kBrightSpot) - meanLevel(plain, kBrightSpot), 15);
    // Around the spot the ground takes the glow's warm yellow: more red than blue.
    double redGain = meanLevel(glowing, kHalo, 0) - meanLevel(plain, kHalo, 0);
    double blueGain = meanLevel(glowing, kHalo, 2) - meanLevel(plain, kHalo, 2);
    EXPECT_GT(redGain, 8);
    EXPECT_GT(redGain, blueGain + 4);
    FrameDiff dark = compare(plain, glowing, kDarkBand);
    EXPECT_LT(dark.meanAbs, 1.0);
    EXPECT_LE(dark.maxChannel, 2);
}

}  // namespace
}  // namespace story_test
