// The effects' material life cycles: made on demand (the movie blur) or when enabled (the glow),
// destroyed at once when disabled or destroyed, and filled from the fields each time it is made;
// the glow's quarter-size buffers and its doubled "_Amount"; devices without image effects; both
// effects as scene data.
#include "effects_support.hpp"
#include "engine/data/data.hpp"
#include "engine/render/render_service.hpp"
#include "engine/render/render_types.hpp"
#include "game/effects/effect_types.hpp"
#include "game/effects/lumora_atmosphere_rain.hpp"
#include "game/effects/lumora_blur_movie.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

namespace story_test {
namespace {

using story::Lumora_Atmosphere_Rain;
using story::Lumora_Blur_Movie;
using story::Lumora_Glow_Glow_Color;

TEST_F(EffectsTest, MovieBlurRadiusWrittenWhileOffIsKeptAndShownOnceOn) {
    useScreen(96, 160);
    showFixturePicture();
    auto* blur = addEffect<Lumora_Blur_Movie>();
    EXPECT_EQ(blur->currentMaterial(), nullptr);  // made on demand, not on enable
    blur->setEnabled(false);
    blur->Factor = 120;
    blur->setRadius(40);

    Ref<Material> first = blur->currentMaterial();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(blur->Radius(), 40);
    EXPECT_FLOAT_EQ(first->getFloat("_Radius"), 40);
    EXPECT_FLOAT_EQ(first->getFloat("_Factor"), 120);
    EXPECT_FLOAT_EQ(first->getFloat("_TimeX"), 1);
    EXPECT_EQ(first->getVector("_ScreenResolution"), (Vec4{96, 160, 0, 0}));
    PixelImage sharp = frame();

    blur->setEnabled(true);
    EXPECT_EQ(blur->currentMaterial(), first.get());
    PixelImage shown = frame();
    EXPECT_GT(compare(sharp, shown).meanAbs, 1.0);

    // Off again: the material goes at once; the next setter makes a fresh one from the fields.
    blur->setEnabled(false);
    EXPECT_FALSE(first);
    EXPECT_EQ(blur->currentMaterial(), nullptr);
    blur->Factor = 90;
    blur->setRadius(75);
    Ref<Material> second = blur->currentMaterial();
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->getFloat("_Radius"), 75);
    EXPECT_FLOAT_EQ(second->getFloat("_Factor"), 90);

    // A blur given the same values while on draws the same frame.
    destroy(blur);
    world->step();
    EXPECT_FALSE(second);  // destroying the effect takes its material too, though it was off
    auto* fresh = addEffect<Lumora_Blur_Movie>();
    fresh->Factor = 120;
    fresh->setRadius(40);
    EXPECT_EQ(compare(frame(), shown).maxChannel, 0);
}

TEST_F(EffectsTest, GlowMakesAFreshMaterialFromItsFieldsEachTimeItIsEnabled) {
    useScreen(96, 160);
    auto* glow = addEffect<Lumora_Glow_Glow_Color>();  // added at run time: enabled, material made
    Ref<Material> first = glow->currentMaterial();
    ASSERT_TRUE(first);
    struct Row {
        const char* name;
        float value;
    } const initial[] = {
        {"_TimeX", 1}, {"_Amount", 0}, {"_Value1", 0.151f}, {"_Value2", 0.55f}, {"_Value3", 0.56f}};
    for (const Row& r : initial) EXPECT_FLOAT_EQ(first->getFloat(r.name, -1), r.value) << r.name;
    EXPECT_EQ(first->getColor("_GlowColor"), (Color{1, 0.89f, 0.427f, 1}));
    EXPECT_EQ(first->getVector("_ScreenResolution"), (Vec4{48, 80, 0, 0}));

    // Frames before the first setAmountThres keep the defaults (twice 0 is 0).
    frame();
    frame();
    EXPECT_FLOAT_EQ(first->getFloat("_Amount", -1), 0);
    EXPECT_FLOAT_EQ(first->getFloat("_Value1", -1), 0.151f);

    glow->setAmountThres(1.5f, 0.3f);
    EXPECT_FLOAT_EQ(first->getFloat("_Amount"), 1.5f);
    EXPECT_FLOAT_EQ(first->getFloat("_Value1"), 0.3f);
    // The threshold field alone reaches the material only when one is made.
    glow->Threshold = 0.8f;
    EXPECT_FLOAT_EQ(first->getFloat("_Value1"), 0.3f);

    glow->setEnabled(false);
    EXPECT_FALSE(first);
    EXPECT_EQ(glow->currentMaterial(), nullptr);
    glow->setAmountThres(0.5f, 0.4f);  // no material: the fields keep the values
    EXPECT_FLOAT_EQ(glow->Amount, 0.5f);
    EXPECT_FLOAT_EQ(glow->Threshold, 0.4f);
    glow->GlowColor = {0.2f, 0.4f, 1, 1};

    glow->setEnabled(true);
    Ref<Material> second = glow->currentMaterial();
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(second->getFloat("_Amount"), 0.5f);
    EXPECT_FLOAT_EQ(second->getFloat("_Value1"), 0.4f);
    EXPECT_EQ(second->getColor("_GlowColor"), (Color{0.2f, 0.4f, 1, 1}));

    destroy(glow);
    world->step();
    EXPECT_FALSE(second);
}

TEST_F(EffectsTest, GlowMeasuresOnTheHalfScreenAndBlursANarrowGlowInQuarterSizeBuffersRoundedDown) {
    useScreen(1081, 2341);
    auto* glow = addEffect<Lumora_Glow_Glow_Color>();
    EXPECT_EQ(glow->currentMaterial()->getVector("_ScreenResolution"), (Vec4{540, 1170, 0, 0}));
    glow->setAmountThres(0.3f, 0.2f);
    frame();
    EXPECT_EQ(RenderTexture::poolStats().leakedLastFrame, 0);
    // The pool keeps what the frame asked for: two 270 x 585 targets come back without a new one.
    int created = RenderTexture::poolStats().created;
    RenderTexture* a = RenderTexture::getTemporary(270, 585, FilterMode::Linear);
    RenderTexture* b = RenderTexture::getTemporary(270, 585, FilterMode::Linear);
    EXPECT_NE(a, b);
    EXPECT_EQ(RenderTexture::poolStats().created, created);
    RenderTexture::releaseTemporary(a);
    RenderTexture::releaseTemporary(b);
}

TEST_F(EffectsTest, WithoutImageEffectsTheGlowSwitchesItselfOffAndTheFrameIsDrawnPlain) {
    SystemInfo::setSupportsImageEffects(false);
    camera->background = {0.2f, 0.4f, 0.6f, 1};
    addImage(canvas->node(), {0, 0}, {20, 20}, {1, 0, 0, 1});
    auto* glow = addEffect<Lumora_Glow_Glow_Color>();
    EXPECT_FALSE(glow->enabled());
    EXPECT_EQ(glow->currentMaterial(), nullptr);
    glow->setAmountThres(3, 0.2f);  // callers still drive it
    EXPECT_FLOAT_EQ(glow->Amount, 3);
    glow->setEnabled(true);
    EXPECT_FALSE(glow->enabled());
    EXPECT_EQ(glow->currentMaterial(), nullptr);

    PixelImage img = frame();
    EXPECT_TRUE(near(atCanvas(img, {0, 0}), {1, 0, 0, 1}));
    EXPECT_TRUE(near(atCanvas(img, {25, 30}), {0.2f, 0.4f, 0.6f, 1}));

    // The blur makes its material on demand and asks nothing of the device.
    auto* blur = addEffect<Lumora_Blur_Movie>();
    blur->setRadius(80);
    ASSERT_NE(blur->currentMaterial(), nullptr);
    EXPECT_FLOAT_EQ(blur->currentMaterial()->getFloat("_Radius"), 80);
}

TEST_F(EffectsTest, GlowAmountStaysDoubledAfterTheFirstFrame) {
    useScreen(540, 960);
    showFixturePicture();
    auto* glow = addEffect<Lumora_Glow_Glow_Color>();
    glow->setAmountThres(3, 0.2f);
    PixelImage narrowThenWide = frame();  // first pair at 3, second at 6
    EXPECT_FLOAT_EQ(glow->currentMaterial()->getFloat("_Amount"), 6);
    PixelImage wide = frame();  // both pairs at 6
    PixelImage wideAgain = frame();
    glow->setAmountThres(3, 0.2f);
    PixelImage afterSetting = frame();

    EXPECT_GT(compare(narrowThenWide, wide).maxChannel, 2);
    EXPECT_EQ(compare(wide, wideAgain).maxChannel, 0);
    EXPECT_EQ(compare(narrowThenWide, afterSetting).maxChannel, 0);
    EXPECT_FLOAT_EQ(glow->currentMaterial()->getFloat("_Amount"), 6);
}

// A headless run draws only the frames it reads: an effect whose drawing leaves a state behind
// must leave it on the frames that are not drawn too, or the next drawn frame would differ.
TEST_F(EffectsTest, AFrameNotDrawnLeavesEachEffectWhereADrawnOneWould) {
    useScreen(540, 960);
    showFixturePicture();
    auto* rain = addEffect<Lumora_Atmosphere_Rain>();
    auto* glow = addEffect<Lumora_Glow_Glow_Color>();
    auto* blur = addEffect<Lumora_Blur_Movie>();
    rain->setTimeX(10);
    glow->setAmountThres(3, 0.2f);
    auto& render = world->service<RenderService>();
    render.setDrawEveryFrame(false);
    world->step();
    float dt = world->clock().deltaTime();
    EXPECT_FLOAT_EQ(rain->timeX(), 10 + dt);
    EXPECT_FLOAT_EQ(rain->currentMaterial()->getFloat("_TimeX", -1), 10 + dt);
    EXPECT_FLOAT_EQ(glow->currentMaterial()->getFloat("_Amount"), 6);
    EXPECT_TRUE(blur->currentMaterial()) << "made on the first frame, drawn or not";

    // The frame drawn next shows what a run that drew every frame shows.
    render.drawNextFrame();
    PixelImage afterSkipped = frame();
    freshWorld();
    useScreen(540, 960);
    showFixturePicture();
    rain = addEffect<Lumora_Atmosphere_Rain>();
    glow = addEffect<Lumora_Glow_Glow_Color>();
    addEffect<Lumora_Blur_Movie>();
    rain->setTimeX(10);
    glow->setAmountThres(3, 0.2f);
    frame();
    EXPECT_EQ(compare(afterSkipped, frame()).maxChannel, 0);
}

// Both effects as a scene writes them, through the registry the loader uses.
TEST(EffectTypes, SceneDataFillsTheFieldsBeforeTheMaterialsAreMade) {
    // The scene comes from the fixtures; the shaders from the story's assets, read before the switch.
    Assets::setRoot(STORY_SOURCE_DIR "/assets");
    Shader::find("Lumora/Blur_Movie");
    Shader::find("Lumora/Glow_Glow_Color");
    Assets::setRoot(STORY_SOURCE_DIR "/tests/fixtures/effects");

    TypeRegistry types;
    story::registerEffectTypes(types);  // before the render layer: bases are found when asked
    registerRenderTypes(types);
    World world;
    SceneLoader& loader = installSceneLoader(world, types);
    ASSERT_TRUE(world.loadSceneNow("effects"));
    ASSERT_TRUE(loader.errors().empty()) << loader.errors().front().text();

    Node* cam = world.findPath("Camera");
    ASSERT_NE(cam, nullptr);
    auto* blur = cam->getComponent<Lumora_Blur_Movie>();
    auto* glow = cam->getComponent<Lumora_Glow_Glow_Color>();
    ASSERT_TRUE(blur && glow);
    EXPECT_FALSE(blur->enabled());
    ASSERT_NE(blur->currentMaterial(), nullptr);
    EXPECT_FLOAT_EQ(blur->currentMaterial()->getFloat("_Radius"), 40);
    EXPECT_FLOAT_EQ(blur->currentMaterial()->getFloat("_Factor"), 120);
    EXPECT_EQ(types.read(blur, "Radius"), Json(40.0));
    ASSERT_NE(glow->currentMaterial(), nullptr);
    EXPECT_FLOAT_EQ(glow->currentMaterial()->getFloat("_Amount"), 1.5f);
    EXPECT_FLOAT_EQ(glow->currentMaterial()->getFloat("_Value1"), 0.3f);
    EXPECT_EQ(glow->currentMaterial()->getColor("_GlowColor"), (Color{1, 128 / 255.0f, 0, 1}));

    const TypeInfo* blurType = types.find("Lumora_Blur_Movie");
    const TypeInfo* glowType = types.find("Lumora_Glow_Glow_Color");
    const TypeInfo* effect = types.find<CameraEffect>();
    ASSERT_TRUE(blurType && glowType && effect);
    EXPECT_TRUE(blurType->isA(*effect));
    EXPECT_TRUE(glowType->isA(*effect));
    ASSERT_NE(blurType->field("Radius"), nullptr);
    EXPECT_TRUE(blurType->field("Radius")->bindable);
    ASSERT_NE(glowType->op("setAmountThres"), nullptr);
    EXPECT_EQ(glowType->op("setAmountThres")->arity, 2u);
    EXPECT_NE(glowType->op("setEnabled"), nullptr);  // Component's operations come through the base
    Assets::setRoot(STORY_SOURCE_DIR "/assets");
}

}  // namespace
}  // namespace story_test
