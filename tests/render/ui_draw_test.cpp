// Drawing canvases: where sprites land (rect, rotation, scale, aspect), their colour times the
// fade alpha, how pictures are sampled (filtered edges, mip levels), the order things draw in,
// batching, image materials, and text and lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/gpu.hpp"
#include "engine/render/line_graphic.hpp"
#include "engine/render/png_file.hpp"
#include "engine/render/text_label.hpp"
#include "render_test_support.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tools/art/picture_bleed.hpp"

namespace story_test {
namespace {

const Color kBlack{0, 0, 0, 1};
const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};
const Color kBlue{0, 0, 1, 1};

class UiDrawTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        makeCamera();
        makeCanvas();
    }
};

TEST_F(UiDrawTest, SpriteLandsOnItsRectWithTintTimesFadeAlpha) {
    Node* group = canvas->node()->addChild("Group");
    group->addComponent<FadeGroup>()->alpha = 0.5f;
    Node* inner = group->addChild("Inner");
    inner->addComponent<FadeGroup>()->alpha = 0.5f;
    // Rect x in [0, 20], y in [-25, -15]; sprite (1, .5, 1) tinted (1, 1, .5) at alpha .8 * .25.
    addImage(inner, {10, -20}, {20, 10}, {1, 1, 0.5f, 0.8f}, solidTexture({1, 0.5f, 1, 1}));
    PixelImage img = frame();
    Color inside{0.2f, 0.1f, 0.1f, 1};
    for (Vec2 p : {Vec2{10, -20}, Vec2{0.5f, -15.5f}, Vec2{19.5f, -24.5f}})
        EXPECT_TRUE(near(atCanvas(img, p), inside));
    for (Vec2 p : {Vec2{-0.5f, -20}, Vec2{20.5f, -20}, Vec2{10, -14.5f}, Vec2{10, -25.5f}})
        EXPECT_TRUE(near(atCanvas(img, p), kBlack)) << p.x << ", " << p.y;
}

struct PlacementCase {
    const char* name;
    Vec2 size;
    float rotation;
    Vec2 scale;
    bool preserveAspect;
    std::vector<std::pair<Vec2, Color>> expected;  // canvas point, colour there
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class SpritePlacement : public UiDrawTest, public ::testing::WithParamInterface<PlacementCase> {};

// The sprite is red on its top half, blue on its bottom half, 8 x 4 pixels (2:1).
TEST_P(SpritePlacement, FollowsTheWorldTransform) {
    const PlacementCase& c = GetParam();
    Image* image = addImage(canvas->node(), {0, 0}, c.size, Color::white(), splitTexture(kRed, kBlue, 8, 4));
    image->preserveAspect = c.preserveAspect;
    image->node()->setLocalEulerAngles({0, 0, c.rotation});
    image->node()->setLocalScale({c.scale.x, c.scale.y, 1});
    PixelImage img = frame();
    for (auto& [p, colour] : c.expected)
        EXPECT_TRUE(near(atCanvas(img, p), colour)) << c.name << " at " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePlacement,
    ::testing::Values(
        PlacementCase{
            "upright",
            {30, 10},
            0,
            {1, 1},
            false,
            {{{0, 3}, kRed}, {{0, -3}, kBlue}, {{14, 3}, kRed}, {{16, 0}, kBlack}, {{0, 6}, kBlack}}},
        PlacementCase{
            "turned a quarter left",
            {30, 10},
            90,
            {1, 1},
            false,
            {{{-3, 0}, kRed}, {{3, 0}, kBlue}, {{-3, 14}, kRed}, {{0, 16}, kBlack}, {{8, 0}, kBlack}}},
        PlacementCase{"upside down", {30, 10}, 180, {1, 1}, false, {{{0, 3}, kBlue}, {{0, -3}, kRed}}},
        PlacementCase{"scaled",
                      {10, 10},
                      0,
                      {2, 3},
                      false,
                      {{{9, 13}, kRed}, {{9, -13}, kBlue}, {{11, 0}, kBlack}, {{0, 16}, kBlack}}},
        PlacementCase{
            "aspect kept in a tall rect",
            {20, 30},
            0,
            {1, 1},
            true,
            {{{0, 4}, kRed}, {{0, -4}, kBlue}, {{9, 4}, kRed}, {{0, 6}, kBlack}, {{0, -6}, kBlack}}},
        PlacementCase{"aspect kept in a wide rect",
                      {40, 10},
                      0,
                      {1, 1},
                      true,
                      {{{9, 2}, kRed}, {{-9, -2}, kBlue}, {{11, 0}, kBlack}, {{-11, 0}, kBlack}}},
        PlacementCase{
            "stretched without aspect", {20, 30}, 0, {1, 1}, false, {{{9, 14}, kRed}, {{9, -14}, kBlue}}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(UiDrawTest, WhiteWithoutSprite) {
    addImage(canvas->node(), {0, 0}, {10, 10}, {0.25f, 0.5f, 0.75f, 1});
    EXPECT_TRUE(near(atCanvas(frame(), {0, 0}), {0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(UiDrawTest, TransparentEdgesBledAsTheArtStepDoesDoNotDarkenWhenFiltered) {
    // Left half opaque red, right half transparent black, bled as the build bleeds every picture,
    // stretched wide over a white image: the filtered edge must fade from red to white, never
    // through a darker red.
    addImage(canvas->node(), {0, 0}, {60, 20}, Color::white());
    uint8_t px[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    story::art::bleedIntoTransparent(4, 1, px);
    addImage(canvas->node(), {0, 0}, {40, 10}, Color::white(), Texture::fromPixels(4, 1, px));
    PixelImage img = frame();
    for (float x = -19.5f; x < 20; x += 1) {
        Color c = atCanvas(img, {x, 0});
        EXPECT_GT(c.r, 0.98f) << "at x " << x << ": " << c.r << ", " << c.g << ", " << c.b;
    }
    EXPECT_LT(atCanvas(img, {-12, 0}).g, 0.02f);  // solid red inside
}

// A picture drawn at about its size gets no mip levels (they would cost a third more memory); one
// drawn well below it does, from its next use on.
TEST_F(UiDrawTest, MipLevelsOnlyForPicturesDrawnWellBelowTheirSize) {
    struct Case {
        float size;  // pixels on screen
        bool mipmapped;
    };
    for (Case c : {Case{32, false}, Case{24, false}, Case{8, true}}) {
        SCOPED_TRACE(c.size);
        Texture* t = solidTexture(Color::white(), 32, 32);
        Image* image = addImage(canvas->node(), {0, 0}, {c.size, c.size}, Color::white(), t);
        frame();
        EXPECT_EQ(t->mipmapped(), c.mipmapped);
        destroyNow(image->node());
        destroyNow(t);
    }
}

TEST_F(UiDrawTest, APictureDrawnAtAQuarterOfItsSizeIsSampledThroughItsMipLevels) {
    // Columns in fours, black, white, white, black, shown at a quarter of the size: each screen
    // pixel would sample between the two white columns of its four; its mip levels average all four.
    std::vector<uint8_t> px(64 * 64 * 4);
    for (size_t i = 0; i < 64 * 64; ++i) {
        uint8_t v = (i % 4 == 1 || i % 4 == 2) ? 255 : 0;
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = v;
        px[i * 4 + 3] = 255;
    }
    Texture* t = Texture::fromPixels(64, 64, px.data());
    addImage(canvas->node(), {0, 0}, {16, 16}, Color::white(), t);
    PixelImage img = frame();
    EXPECT_TRUE(t->mipmapped());
    for (Vec2 p : {Vec2{-7.5f, -7.5f}, Vec2{0.5f, 0.5f}, Vec2{7.5f, 3.5f}})
        EXPECT_TRUE(near(atCanvas(img, p), {0.5f, 0.5f, 0.5f, 1}, 0.03f)) << p.x << ", " << p.y;
}

TEST_F(UiDrawTest, LaterSiblingsChildrenAndHigherSortOrdersDrawOnTop) {
    Image* a = addImage(canvas->node(), {0, 0}, {20, 20}, kRed);
    Image* b = addImage(canvas->node(), {5, 0}, {20, 20}, kGreen);
    addImage(a->node(), {-8, 0}, {4, 4}, kBlue);  // a child over its parent, under b
    PixelImage img = frame();
    EXPECT_TRUE(near(atCanvas(img, {2, 0}), kGreen));
    EXPECT_TRUE(near(atCanvas(img, {-5.5f, 5}), kRed));
    EXPECT_TRUE(near(atCanvas(img, {-8, 0}), kBlue));

    b->node()->setSiblingIndex(0);
    img = frame();
    EXPECT_TRUE(near(atCanvas(img, {2, 0}), kRed));
    EXPECT_TRUE(near(atCanvas(img, {12, 0}), kGreen));

    // A canvas made later but with a lower sort order goes underneath.
    Canvas* under = makeCanvas("Under");
    under->sortOrder = -1;
    addImage(under->node(), {0, 0}, {60, 60}, {1, 1, 1, 1});
    img = frame();
    EXPECT_TRUE(near(atCanvas(img, {2, 0}), kRed));
    EXPECT_TRUE(near(atCanvas(img, {-20, 20}), Color::white()));
    under->sortOrder = 1;
    img = frame();
    EXPECT_TRUE(near(atCanvas(img, {2, 0}), Color::white()));
}

TEST_F(UiDrawTest, HiddenThingsDrawNothing) {
    struct Case {
        const char* name;
        void (*hide)(Image&);
    };
    const Case cases[] = {
        {"node inactive", [](Image& i) { i.node()->setActive(false); }},
        {"parent inactive", [](Image& i) { i.node()->parent()->setActive(false); }},
        {"image disabled", [](Image& i) { i.setEnabled(false); }},
        {"fade group at zero", [](Image& i) { i.node()->parent()->addComponent<FadeGroup>()->alpha = 0; }},
        {"colour alpha zero", [](Image& i) { i.color.a = 0; }},
        {"fade group under half a step",
         [](Image& i) { i.node()->parent()->addComponent<FadeGroup>()->alpha = 0.0015f; }},
        {"colour alpha under half a step", [](Image& i) { i.color.a = 0.0015f; }},
        {"destroyed this frame", [](Image& i) { destroy(i.node()); }},
    };
    for (const Case& c : cases) {
        Node* holder = canvas->node()->addChild(c.name);
        Image* image = addImage(holder, {0, 0}, {20, 20}, kRed);
        c.hide(*image);
        EXPECT_TRUE(near(atCanvas(frame(), {0, 0}), kBlack)) << c.name;
        destroy(holder);
    }
}

// What is drawn too faintly to change a pixel of an 8-bit target is not drawn at all, its picture not
// even uploaded: a fade in from nothing costs nothing while it shows nothing. A step more shows.
TEST_F(UiDrawTest, WhatIsTooFaintToChangeAPixelIsNeitherDrawnNorUploaded) {
    Texture* sprite = solidTexture(Color::white());
    Node* holder = canvas->node()->addChild("faint");
    FadeGroup* fade = holder->addComponent<FadeGroup>();
    addImage(holder, {0, 0}, {20, 20}, Color::white(), sprite);
    fade->alpha = 0.4f / 255;
    EXPECT_TRUE(near(atCanvas(frame(), {0, 0}), kBlack, 0));
    EXPECT_FALSE(sprite->uploaded());
    fade->alpha = 3.0f / 255;
    const Color shown = atCanvas(frame(), {0, 0});
    EXPECT_TRUE(sprite->uploaded());
    EXPECT_GT(shown.r, 0.0f);
}

TEST_F(UiDrawTest, PageOfImagesSharingASpriteIsOneDraw) {
    Texture* sprite = solidTexture(kRed);
    for (int i = 0; i < 20; ++i)
        addImage(canvas->node(), {-25.0f + 2.5f * i, 0}, {4, 4}, Color::white(), sprite);
    frame();
    // One batch for the page, drawn straight to the screen: the camera has no effect to apply.
    EXPECT_EQ(gpu::lastFrameStats().drawCalls, 1);

    // Runs of one texture merge; a change of texture starts a new batch.
    Texture* other = solidTexture(kGreen);
    for (int i = 0; i < 3; ++i) addImage(canvas->node(), {0, 20.0f + i}, {4, 4}, Color::white(), other);
    addImage(canvas->node(), {0, 30}, {4, 4}, Color::white(), sprite);
    frame();
    EXPECT_EQ(gpu::lastFrameStats().drawCalls, 3);
}

// A paper frame as a file (the border is found when a file's pixels are read): a dark rim of five
// texels and dark shading in the corners, beside a clear middle whose texels keep a loud colour,
// as bleeding leaves them, so that any of either that came through where it should not would show.
Texture* paperFrame(int w = 48, int h = 64) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
            bool rim = x < 5 || y < 5 || x >= w - 5 || y >= h - 5;
            bool shade = std::sqrt(u * u + v * v) > 1.1f;
            p[0] = static_cast<uint8_t>(rim || shade ? 20 : 255);
            p[1] = static_cast<uint8_t>(rim || shade ? 10 + x : 0);
            p[2] = static_cast<uint8_t>(rim || shade ? 30 : 255);
            p[3] = static_cast<uint8_t>(rim ? 255 : shade ? 200 : 0);
        }
    std::string path = testsupport::scratchDir("render") + "/frame" + std::to_string(w) + ".png";
    std::string error;
    EXPECT_TRUE(writePngFile(path, w, h, px.data(), &error)) << error;
    Texture* t = Texture::load(path, &error);
    EXPECT_TRUE(t) << error;
    return t;
}

// Under the frame, a picture with something different in every pixel.
Image* addBackdrop(Node* canvas) {
    std::vector<uint8_t> px(static_cast<size_t>(kScreenW) * kScreenH * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<uint8_t>(i * 7);
        px[i + 1] = static_cast<uint8_t>(i / 97);
        px[i + 2] = 90;
        px[i + 3] = 255;
    }
    Node* n = canvas->addChild("Backdrop");
    n->makeRect();
    n->setSize({kScreenW, kScreenH});
    auto* image = n->addComponent<Image>();
    image->sprite = Texture::fromPixels(kScreenW, kScreenH, px.data());
    return image;
}

int largestDifference(const PixelImage& a, const PixelImage& b) {
    int most = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        most = std::max(most, std::abs(int{a.rgba[i]} - int{b.rgba[i]}));
    return a.rgba.size() == b.rgba.size() ? most : 255;
}

// Drawn as a border, a frame shows what it shows drawn whole, while the rasteriser covers only
// its rim: upright, stretched as a canvas stretches it to the screen's shape, turned, and drawn at
// a third of its size through its mip levels, which read farther into the clear middle.
TEST_F(UiDrawTest, AFrameDrawnAsABorderLooksAsDrawnWholeAndCoversOnlyItsRim) {
    struct Case {
        const char* name;
        Texture* sprite;
        Vec2 size;
        float turn;
        bool mipmapped;
        double coveredAtMost;  // of what the whole frame covers
    };
    addBackdrop(canvas->node());
    frame();
    const int64_t backdrop = gpu::lastFrameStats().pixels;
    Texture* small = paperFrame();
    Texture* large = paperFrame(96, 128);
    for (Case c :
         {Case{"upright", small, {48, 64}, 0, false, 0.5}, Case{"stretched", small, {60, 90}, 0, false, 0.5},
          Case{"turned", small, {40, 56}, 9, false, 0.5},
          Case{"at a third of its size", large, {32, 43}, 0, true, 0.75}}) {
        SCOPED_TRACE(c.name);
        Image* image = addImage(canvas->node(), {0.3f, -0.2f}, c.size, {1, 1, 1, 0.9f}, c.sprite);
        image->node()->setLocalEulerAngles({0, 0, c.turn});
        PixelImage whole = frame();
        const int64_t wholePixels = gpu::lastFrameStats().pixels - backdrop;
        image->border = true;
        PixelImage border = frame();
        const int64_t borderPixels = gpu::lastFrameStats().pixels - backdrop;
        EXPECT_LE(largestDifference(whole, border), 1);
        EXPECT_LT(static_cast<double>(borderPixels), c.coveredAtMost * static_cast<double>(wholePixels))
            << borderPixels << " of " << wholePixels;
        EXPECT_EQ(c.sprite->mipmapped(), c.mipmapped);
        destroy(image->node());
    }
}

// Drawn far below its size, a frame's mip levels read so far into the clear middle that little
// would be left out; and only the default material draws nothing from it. Either way the frame is
// drawn whole.
TEST_F(UiDrawTest, AFrameFarBelowItsSizeOrWithItsOwnMaterialIsDrawnWholeAsABorder) {
    struct Case {
        const char* name;
        Vec2 size;
        const char* shader;
    };
    for (Case c : {Case{"at a sixth of its size", {16, 21}, nullptr}, Case{"tinted", {96, 128}, "tint"}}) {
        SCOPED_TRACE(c.name);
        Image* image = addImage(canvas->node(), {0, 0}, c.size, Color::white(), paperFrame(96, 128));
        if (c.shader) {
            Material* m = Material::create(fixtureShader(c.shader));
            m->setColor("_Tint", {1, 1, 0, 1});
            image->setMaterial(m);
        }
        PixelImage whole = frame();
        const int64_t wholePixels = gpu::lastFrameStats().pixels;
        image->border = true;
        PixelImage border = frame();
        EXPECT_EQ(gpu::lastFrameStats().pixels, wholePixels);
        EXPECT_EQ(largestDifference(whole, border), 0);
        destroy(image->node());
    }
}

TEST_F(UiDrawTest, ImageMaterialAppliesAndClears) {
    Image* image = addImage(canvas->node(), {0, 0}, {20, 20}, {0.5f, 1, 1, 1}, solidTexture({1, 0.5f, 1, 1}));
    Material* m = Material::create(fixtureShader("tint"));
    m->setColor("_Tint", {1, 1, 0, 1});
    image->setMaterial(m);
    // Sprite, vertex colour and the material's tint all multiply.
    EXPECT_TRUE(near(atCanvas(frame(), {0, 0}), {0.5f, 0.5f, 0, 1}));
    image->setMaterial(nullptr);
    EXPECT_TRUE(near(atCanvas(frame(), {0, 0}), {0.5f, 0.5f, 1, 1}));

    // A destroyed material reads as none.
    image->setMaterial(m);
    destroyNow(m);
    EXPECT_TRUE(near(atCanvas(frame(), {0, 0}), {0.5f, 0.5f, 1, 1}));
}

TEST_F(UiDrawTest, TextAndLinesDrawInsideTheirNodes) {
    Node* labelNode = canvas->node()->addChild("Label");
    labelNode->setAnchoredPosition({0, 24});
    labelNode->setSize({60, 40});
    auto* label = labelNode->addComponent<TextLabel>();
    label->text = "HH";
    label->fontSize = 32;
    label->color = kRed;
    Node* lineNode = canvas->node()->addChild("Line");
    lineNode->setAnchoredPosition({0, -20});
    auto* line = lineNode->addComponent<LineGraphic>();
    line->points = {{-20, 0}, {20, 0}};
    line->width = 4;
    line->color = kGreen;
    PixelImage img = frame();

    int redInside = 0, redOutside = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Color c = img.at(x, y);
            if (c.r < 0.5f) continue;
            // Label rect: canvas y in [4, 44] is screen rows 4..44.
            (y >= 4 && y < 44 ? redInside : redOutside)++;
            EXPECT_LT(c.g, 0.1f);
        }
    EXPECT_GT(redInside, 20);
    EXPECT_EQ(redOutside, 0);
    EXPECT_TRUE(near(atCanvas(img, {0, -20}), kGreen));
    EXPECT_TRUE(near(atCanvas(img, {0, -24}), kBlack));
    EXPECT_TRUE(near(atCanvas(img, {22, -20}), kBlack));
}

TEST_F(UiDrawTest, SetNativeSizeTakesTheSpritePixels) {
    Image* image = addImage(canvas->node(), {0, 0}, {5, 5});
    image->setNativeSize();  // no sprite: unchanged
    EXPECT_EQ(image->node()->size(), (Vec2{5, 5}));
    image->sprite = solidTexture(kRed, 30, 12);
    image->setNativeSize();
    EXPECT_EQ(image->node()->size(), (Vec2{30, 12}));
}

}  // namespace
}  // namespace story_test
