// The wide blurs drawn at a fraction of the screen's size: the movie blur and the steam look as
// their shaders' own passes drawn at full size do, at every size they pick and on a screen of odd
// size; a strength just either side of where the size changes gives the same picture, so an
// animated blur or glow never jumps; and no size leaves a borrowed target behind. Pictures are
// compared in blocks of pixels, where the taps' fine grain (which by design differs from one
// size to the next) averages out and what shows is the blur itself.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "effects_support.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_blur_steam.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

namespace story_test {
namespace {

using story::Lumora_Blur_Movie;
using story::Lumora_Blur_Steam;
using story::Lumora_Glow_Glow_Color;

// Draws the frame through one pass of a material, at full size.
class FullSizePass : public CameraEffect {
public:
    Material* material = nullptr;
    int pass = 0;
    void onRenderImage(RenderTexture& source, RenderTexture* destination) override {
        Graphics::blit(&source, destination, material, pass);
    }
};

struct BlockDiff {
    double mean = 0;  // mean absolute difference of the blocks' colour means, in 1/255 steps
    double max = 0;   // the largest of them
};

// The two pictures averaged over blocks of `k` x `k` pixels, compared block by block.
BlockDiff compareBlocks(const PixelImage& a, const PixelImage& b, int k) {
    BlockDiff d;
    int bw = a.width / k, bh = a.height / k;
    double sum = 0;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx)
            for (int ch = 0; ch < 3; ++ch) {
                long sa = 0, sb = 0;
                for (int y = by * k; y < (by + 1) * k; ++y)
                    for (int x = bx * k; x < (bx + 1) * k; ++x) {
                        size_t i = (static_cast<size_t>(y) * a.width + x) * 4 + ch;
                        sa += a.rgba[i];
                        sb += b.rgba[i];
                    }
                double diff = static_cast<double>(std::abs(sa - sb)) / (k * k);
                sum += diff;
                d.max = std::max(d.max, diff);
            }
    d.mean = sum / (bw * bh * 3);
    return d;
}

class ReducedBlurTest : public EffectsTest {
protected:
    /// A fresh world at this screen size showing the fixture picture; the plain frame.
    PixelImage plainPicture(int width, int height) {
        freshWorld();
        useScreen(width, height);
        showFixturePicture();
        return frame();
    }
    /// The frame through pass `pass` of `material` at full size, the material destroyed after.
    PixelImage fullSize(Ref<Material> material, int pass) {
        auto* e = addEffect<FullSizePass>();
        e->material = material.get();
        e->pass = pass;
        PixelImage img = frame();
        destroy(e);
        world->step();
        destroyNow(material);
        return img;
    }
    /// A frame, checking that its drawing gave back every target it borrowed.
    PixelImage checkedFrame() {
        PixelImage img = frame();
        EXPECT_EQ(RenderTexture::poolStats().leakedLastFrame, 0);
        return img;
    }
    /// The drawn frame against the full-size one: alike in blocks, and blurred as much.
    static void expectAlike(const PixelImage& plain, const PixelImage& fullSize, const PixelImage& drawn,
                            int k, const char* what) {
        BlockDiff d = compareBlocks(fullSize, drawn, k);
        EXPECT_LT(d.mean, 1.0) << what;
        EXPECT_LT(d.max, 24) << what;
        double expected = compareBlocks(plain, fullSize, k).mean;
        double blurred = compareBlocks(plain, drawn, k).mean;
        EXPECT_NEAR(blurred / expected, 1.0, 0.12) << what << ": " << blurred << " against " << expected;
    }
};

TEST_F(ReducedBlurTest, MovieBlurLooksAsItsFullSizeDrawingDoes) {
    struct Row {
        int width, height;
        float discPixels;  // the disc's radius: from a pixel or two (mixed over the sharp picture)
                           // through half, quarter and eighth size
    } const rows[] = {{540, 960, 2},   {540, 960, 8},  {540, 960, 24}, {540, 960, 60},
                      {540, 960, 140}, {405, 719, 10}, {405, 719, 50}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << ", disc " << r.discPixels);
        PixelImage plain = plainPicture(r.width, r.height);
        float radius = r.discPixels / (0.03f * static_cast<float>(r.height)) * 200;  // factor 200
        // The shader's disc pass at full size: every tap, nothing taken off for smaller sizes.
        Ref<Material> reference = Material::create("Lumora/Blur_Movie");
        reference->setFloat("_Radius", radius);
        reference->setFloat("_Factor", 200);
        reference->setVector("_ScreenResolution",
                             {static_cast<float>(r.width), static_cast<float>(r.height), 0, 0});
        reference->setFloat("_Softening", 0);
        reference->setFloat("_Taps", 24);
        PixelImage expected = fullSize(reference, 0);

        addEffect<Lumora_Blur_Movie>()->setRadius(radius);
        PixelImage drawn = checkedFrame();
        expectAlike(plain, expected, drawn, std::max(4, static_cast<int>(r.discPixels / 2)), "movie blur");
    }
}

TEST_F(ReducedBlurTest, SteamLooksAsItsFullSizeDrawingDoes) {
    struct Row {
        int width, height;
        float thickness;  // from a haze a pixel or two deep through half, quarter and eighth size
    } const rows[] = {{540, 960, 0.005f}, {540, 960, 0.02f}, {540, 960, 0.05f},
                      {540, 960, 0.2f},   {405, 719, 0.03f}, {405, 719, 0.15f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << ", thickness " << r.thickness);
        PixelImage plain = plainPicture(r.width, r.height);
        Ref<Material> reference = Material::create("Lumora/Blur_Steam");
        reference->setFloat("_Radius", r.thickness);
        reference->setFloat("_Quality", 0.75f);
        reference->setVector("_ScreenResolution",
                             {static_cast<float>(r.width), static_cast<float>(r.height), 0, 0});
        PixelImage expected = fullSize(reference, 0);

        addEffect<Lumora_Blur_Steam>()->setRadius(r.thickness);
        PixelImage drawn = checkedFrame();
        expectAlike(plain, expected, drawn, 4, "steam");
    }
}

TEST_F(ReducedBlurTest, StrengthsEitherSideOfASizeChangeLookAlike) {
    using Set = std::function<void(Node*, float)>;
    struct Row {
        const char* name;
        Set set;
        float from, to;     // swept in steps of 12 %, across every size the effect draws at
        bool settlesLater;  // the glow's first frame after a change is narrower than the ones after
    } const rows[] = {
        {"movie blur",
         [](Node* n, float v) {
             auto* e = n->getComponent<Lumora_Blur_Movie>();
             (e ? e : n->addComponent<Lumora_Blur_Movie>())->setRadius(v);
         },
         2, 340, false},
        {"steam",
         [](Node* n, float v) {
             auto* e = n->getComponent<Lumora_Blur_Steam>();
             (e ? e : n->addComponent<Lumora_Blur_Steam>())->setRadius(v);
         },
         0.004f, 0.45f, false},
        {"glow",
         [](Node* n, float v) {
             auto* e = n->getComponent<Lumora_Glow_Glow_Color>();
             (e ? e : n->addComponent<Lumora_Glow_Glow_Color>())->setAmountThres(v, 0.2f);
         },
         0.05f, 8, true},
    };
    for (const Row& r : rows) {
        plainPicture(405, 720);
        std::vector<double> change;  // from each step to the next
        std::vector<float> at;
        PixelImage last;
        for (float v = r.from; v <= r.to; v *= 1.12f) {
            r.set(camera->node(), v);
            if (r.settlesLater) frame();
            PixelImage img = checkedFrame();
            if (!last.rgba.empty()) {
                change.push_back(compareBlocks(last, img, 8).mean);
                at.push_back(v);
            }
            last = std::move(img);
        }
        // A step where the size changes changes the picture no more than the steps around it.
        for (size_t i = 1; i + 1 < change.size(); ++i)
            EXPECT_LE(change[i], 1.6 * std::max(change[i - 1], change[i + 1]) + 0.05)
                << r.name << " at " << at[i] << ": " << change[i - 1] << ", " << change[i] << ", "
                << change[i + 1];
    }
}

}  // namespace
}  // namespace story_test
