// Cameras: the offscreen target and the effect chain (order, sources and destinations, the last
// one into the screen), devices without image effects, canvases assigned to cameras, and the pool
// of temporary render targets, reserved ahead or made when first borrowed.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/gpu.hpp"
#include "render_test_support.hpp"

namespace story_test {
namespace {

struct EffectCall {
    std::string name;
    RenderTexture* source;
    RenderTexture* destination;
};

class RecordingEffect : public CameraEffect {
public:
    std::string name;
    Material* material = nullptr;
    std::vector<EffectCall>* log = nullptr;
    bool leakATemporary = false;

    void onRenderImage(RenderTexture& source, RenderTexture* destination) override {
        log->push_back({name, &source, destination});
        if (leakATemporary) RenderTexture::getTemporary(8, 8);
        Graphics::blit(&source, destination, material);
    }
};

class CameraTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        makeCamera();
        camera->background = {0.2f, 0.4f, 0.6f, 1};
        makeCanvas();
    }
    RecordingEffect* addEffect(Camera* cam, const std::string& name, Material* m) {
        auto* e = cam->node()->addComponent<RecordingEffect>();
        e->name = name;
        e->material = m;
        e->log = &log;
        return e;
    }
    Material* tint(Color c) {
        Material* m = Material::create(fixtureShader("tint"));
        m->setColor("_Tint", c);
        return m;
    }
    std::vector<EffectCall> log;
};

TEST_F(CameraTest, EffectsRunInComponentOrderAndTheLastWritesTheScreen) {
    addEffect(camera, "invert", Material::create(fixtureShader("invert")));
    RecordingEffect* off = addEffect(camera, "disabled", tint({0, 0, 0, 1}));
    off->setEnabled(false);
    addEffect(camera, "halve", tint({0.5f, 0.5f, 0.5f, 1}));

    // Inverting the background first, then halving, gives (.4, .3, .2); the other order (.9, .8, .7).
    PixelImage img = frame();
    EXPECT_TRUE(near(img.at(5, 5), {0.4f, 0.3f, 0.2f, 1}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, "invert");
    EXPECT_EQ(log[1].name, "halve");
    ASSERT_NE(log[0].destination, nullptr);
    EXPECT_NE(log[0].destination, log[0].source);
    EXPECT_EQ(log[1].source, log[0].destination);
    EXPECT_EQ(log[1].destination, nullptr);  // the screen
    EXPECT_EQ(log[0].source->width(), kScreenW);
    EXPECT_EQ(log[0].source->height(), kScreenH);
}

TEST_F(CameraTest, WithoutEffectsTheTargetIsCopiedToTheScreen) {
    addImage(canvas->node(), {0, 0}, {10, 10}, {1, 0, 0, 1});
    PixelImage img = frame();
    EXPECT_TRUE(near(atCanvas(img, {0, 0}), {1, 0, 0, 1}));
    EXPECT_TRUE(near(atCanvas(img, {20, 20}), {0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(CameraTest, DeviceWithoutImageEffectsDrawsStraightToTheScreen) {
    addEffect(camera, "invert", Material::create(fixtureShader("invert")));
    addImage(canvas->node(), {0, 0}, {10, 10}, {1, 0, 0, 1});
    SystemInfo::setSupportsImageEffects(false);
    int created = RenderTexture::poolStats().created;
    PixelImage img = frame();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(near(atCanvas(img, {0, 0}), {1, 0, 0, 1}));
    EXPECT_TRUE(near(atCanvas(img, {20, 20}), {0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(RenderTexture::poolStats().created, created);

    SystemInfo::setSupportsImageEffects(true);
    img = frame();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(near(atCanvas(img, {0, 0}), {0, 1, 1, 1}));
}

// The screen is cleared once a frame: by the first camera when it clears its background (with or
// without effects), else to black first, so that what no camera covers shows no older frame.
TEST_F(CameraTest, TheScreenIsClearedOnceAFrame) {
    struct Case {
        bool clears, effect;
        int screenClears;
        Color corner;
    };
    for (Case c : {Case{true, false, 1, {0, 0, 1, 1}}, Case{true, true, 0, {0, 0, 0.5f, 1}},
                   Case{false, false, 1, {0, 0, 0, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.clears << c.effect);
        camera->background = {0, 0, 1, 1};
        camera->clearBackground = c.clears;
        if (c.effect) addEffect(camera, "halve", tint({0.5f, 0.5f, 0.5f, 1}));
        PixelImage img = frame();
        EXPECT_EQ(gpu::lastFrameStats().screenClears, c.screenClears);
        EXPECT_TRUE(near(atCanvas(img, {-30, 40}), c.corner));
    }
}

// The frame's counters say where a software rasteriser spends its time: the pixels each draw
// covers (cut to the screen), every full-screen pass a target's worth, each texture read once.
TEST_F(CameraTest, FrameStatsCountPixelsTexturesAndClears) {
    Texture* sprite = solidTexture({1, 0, 0, 1});
    addImage(canvas->node(), {0, 0}, {20, 10}, Color::white(), sprite);
    // Half of it beyond the right edge of the 64 x 96 screen.
    addImage(canvas->node(), {32, 0}, {10, 10}, Color::white(), sprite);
    // Turned a quarter of a right angle, wholly on the screen.
    addImage(canvas->node(), {0, 30}, {16, 16}, Color::white(), solidTexture({0, 1, 0, 1}))
        ->node()
        ->setLocalEulerAngles({0, 0, 22.5f});
    frame();
    const gpu::FrameStats& s = gpu::lastFrameStats();
    EXPECT_EQ(s.pixels, 20 * 10 + 5 * 10 + 16 * 16);
    EXPECT_EQ(s.textures, 2);
    EXPECT_EQ(s.mipmapped, 0);
    EXPECT_EQ(s.screenClears, 1);
    EXPECT_EQ(s.targetClears, 0);

    // Through an effect: the camera's target is cleared, and the pass covers the whole screen and
    // reads the target as a third texture.
    addEffect(camera, "copy", tint({1, 1, 1, 1}));
    frame();
    EXPECT_EQ(s.pixels, 20 * 10 + 5 * 10 + 16 * 16 + kScreenW * kScreenH);
    EXPECT_EQ(s.textures, 3);
    EXPECT_EQ(s.screenClears, 0);
    EXPECT_EQ(s.targetClears, 1);

    // A picture drawn at a quarter of its size is read through its mip levels.
    addImage(canvas->node(), {-20, -30}, {4, 4}, Color::white(), solidTexture({0, 0, 1, 1}, 16, 16));
    frame();
    EXPECT_EQ(s.textures, 4);
    EXPECT_EQ(s.mipmapped, 1);
}

TEST_F(CameraTest, CanvasesAreDrawnByTheirOwnCamera) {
    // The main camera draws the canvas without a camera; an overlay camera, drawn later and not
    // clearing, draws its own canvas through a halving effect and composites over the main one.
    camera->background = {0, 0, 0, 1};
    Camera* overlay = makeCamera("Overlay", false);
    overlay->depth = 1;
    overlay->clearBackground = false;
    addEffect(overlay, "halve", tint({0.5f, 0.5f, 0.5f, 1}));
    Canvas* mainCanvas = canvas;
    Canvas* overlayCanvas = makeCanvas("OverlayCanvas");
    overlayCanvas->renderCamera = overlay;
    addImage(mainCanvas->node(), {-15, 0}, {10, 10}, {1, 0, 0, 1});
    addImage(overlayCanvas->node(), {15, 0}, {10, 10}, {0, 1, 0, 0.5f});

    PixelImage img = frame();
    EXPECT_TRUE(near(atCanvas(img, {-15, 0}), {1, 0, 0, 1}));     // untouched by the overlay's effect
    EXPECT_TRUE(near(atCanvas(img, {15, 0}), {0, 0.25f, 0, 1}));  // half green at half alpha, over black
    EXPECT_TRUE(near(atCanvas(img, {0, 30}), {0, 0, 0, 1}));

    // A destroyed camera reads as none: its canvas falls to the main camera.
    destroy(overlay->node());
    world->step();
    img = frame();
    EXPECT_TRUE(near(atCanvas(img, {15, 0}), {0, 0.5f, 0, 1}));
    EXPECT_TRUE(near(atCanvas(img, {-15, 0}), {1, 0, 0, 1}));
}

TEST_F(CameraTest, PoolHandsTheSameTargetsBackEveryFrame) {
    addEffect(camera, "a", nullptr);
    addEffect(camera, "b", nullptr);
    addEffect(camera, "c", nullptr);
    frame();
    int created = RenderTexture::poolStats().created;
    EXPECT_GE(created, 2);
    std::vector<RenderTexture*> firstFrame = {log[0].source, log[1].source, log[2].source};
    for (int i = 0; i < 4; ++i) {
        log.clear();
        frame();
        EXPECT_EQ(RenderTexture::poolStats().created, created);
        EXPECT_EQ(RenderTexture::poolStats().inUse, 0);
        EXPECT_EQ(RenderTexture::poolStats().leakedLastFrame, 0);
        for (auto& call : log)
            EXPECT_NE(std::find(firstFrame.begin(), firstFrame.end(), call.source), firstFrame.end());
    }
}

TEST_F(CameraTest, PoolKeysBySizeAndFilterAndTakesBackForgottenTargets) {
    RenderTexture* a = RenderTexture::getTemporary(16, 8);
    RenderTexture* b = RenderTexture::getTemporary(16, 8);
    RenderTexture* point = RenderTexture::getTemporary(16, 8, FilterMode::Point);
    RenderTexture* tall = RenderTexture::getTemporary(8, 16);
    EXPECT_NE(a, b);
    EXPECT_NE(point, a);
    EXPECT_NE(point, b);
    EXPECT_EQ(point->filter(), FilterMode::Point);
    EXPECT_NE(tall, a);
    EXPECT_EQ(tall->width(), 8);
    RenderTexture::releaseTemporary(a);
    EXPECT_EQ(RenderTexture::getTemporary(16, 8), a);
    for (RenderTexture* t : {a, a, b, point, tall}) RenderTexture::releaseTemporary(t);  // twice is harmless
    RenderTexture::releaseTemporary(nullptr);
    EXPECT_EQ(RenderTexture::poolStats().inUse, 0);

    // An effect that forgets one: reported, taken back at the end of the frame, reused next frame.
    RecordingEffect* e = addEffect(camera, "leaky", nullptr);
    e->leakATemporary = true;
    testing::internal::CaptureStderr();
    frame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not released"), std::string::npos) << err;
    EXPECT_EQ(RenderTexture::poolStats().leakedLastFrame, 1);
    EXPECT_EQ(RenderTexture::poolStats().inUse, 0);
    int created = RenderTexture::poolStats().created;
    frame();
    EXPECT_EQ(RenderTexture::poolStats().created, created);
}

TEST_F(CameraTest, ReservedTargetsAreMadeBeforeTheFramesThatBorrowThem) {
    int created = RenderTexture::poolStats().created;
    RenderTexture::reserveTemporaries(24, 16, 2);
    RenderTexture::reserveTemporaries(24, 16, 1, FilterMode::Point);
    EXPECT_EQ(RenderTexture::poolStats().created, created + 3);
    RenderTexture::reserveTemporaries(24, 16, 2);  // there already
    EXPECT_EQ(RenderTexture::poolStats().created, created + 3);
    EXPECT_EQ(RenderTexture::poolStats().inUse, 0);

    // Borrowed, they are those: on the GL already and cleared to transparent.
    std::vector<RenderTexture*> borrowed = {RenderTexture::getTemporary(24, 16),
                                            RenderTexture::getTemporary(24, 16),
                                            RenderTexture::getTemporary(24, 16, FilterMode::Point)};
    EXPECT_EQ(RenderTexture::poolStats().created, created + 3);
    EXPECT_NE(borrowed[0], borrowed[1]);
    for (RenderTexture* t : borrowed) {
        EXPECT_TRUE(t->uploaded());
        EXPECT_EQ(Screenshot::capture(t).at(5, 5), Color::clear());
        RenderTexture::releaseTemporary(t);
    }

    // A camera's first frame with an effect borrows its target instead of making one.
    RenderTexture::reserveTemporaries(kScreenW, kScreenH, 1);
    created = RenderTexture::poolStats().created;
    addEffect(camera, "copy", nullptr);
    frame();
    EXPECT_EQ(RenderTexture::poolStats().created, created);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].source->width(), kScreenW);
}

}  // namespace
}  // namespace story_test
