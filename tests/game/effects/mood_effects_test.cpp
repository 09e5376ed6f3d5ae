// The camera mood effects: which values survive a disable and enable (broken glass keeps its
// material, the fish-eye its field, the rain only its clock), the rain's clock wrapping past 100,
// the dither blur made on demand, the game's vignette taking the new aspect ratio at each enable,
// the screen size written into the shaders, what each shader does to the fixture picture, and
// the pictures some of them draw from, or the stand-ins without them.
#include <functional>

#include "effects_support.hpp"
#include "engine/data/registry.hpp"
#include "engine/data/resources.hpp"
#include "engine/render/render_types.hpp"
#include "game/effects/lumora_atmosphere_rain.hpp"
#include "game/effects/lumora_blur_dither_offset.hpp"
#include "game/effects/lumora_blur_steam.hpp"
#include "game/effects/lumora_distortion_fisheye.hpp"
#include "game/effects/lumora_tv_brokenglass.hpp"
#include "game/effects/lumora_tv_vignetting.hpp"
#include "game/effects/mood_effect_types.hpp"
#include "game/effects/vignette.hpp"

namespace story_test {
namespace {

using namespace story;

/// The effect of that type on the node, added first when there is none.
template <class T>
T* the(Node* node) {
    // The strength rows call this again for each new value, so it has to find the component it
    // added before: a second one on the node would stack another pass of the same effect.
    T* e = node->getComponent<T>();
    return e ? e : node->addComponent<T>();
}

// The material stays alive through a disable here, and only the end of the component ends it. The
// Ref serves as the witness: it turns false once its material is destroyed, so it can be tested
// after the effect is gone.
TEST_F(EffectsTest, BrokenGlassKeepsItsMaterialAndFourValuesWhileOff) {
    auto* glass = addEffect<Lumora_TV_BrokenGlass>();
    Ref<Material> m = glass->currentMaterial();
    ASSERT_TRUE(m);
    struct Row {
        const char* name;
        float initial, set;
    } const rows[] = {{"_TimeX", 1, 1},      {"_Value", 0.002f, 0.002f}, {"_Value2", 0, 28.2f},
                      {"_Value3", 0, 35.3f}, {"_Value4", 0, 4.59f},      {"_Value5", 0, 45.9f}};
    // The fallback of -1 matches no row, so a property that was never written cannot pass as a
    // genuine 0.
    for (const Row& r : rows) EXPECT_FLOAT_EQ(m->getFloat(r.name, -1), r.initial) << r.name;
    // Four different numbers, so a setter that wrote to another's property would show: small goes
    // to _Value2, med to _Value3, high to _Value4 and big to _Value5. No frame is drawn in this
    // test before the values are read back, which is why _TimeX is still 1 at the end.
    glass->setSmall(28.2f);
    glass->setMed(35.3f);
    glass->setHigh(4.59f);
    glass->setBig(45.9f);

    glass->setEnabled(false);
    ASSERT_TRUE(m);  // no disable step
    glass->setEnabled(true);
    // The same pointer as before the disable: the enable must take up the old material, as a new
    // one would start with _Value2 to _Value5 at 0 again.
    EXPECT_EQ(glass->currentMaterial(), m.get());
    for (const Row& r : rows) EXPECT_FLOAT_EQ(m->getFloat(r.name, -1), r.set) << r.name;

    destroy(glass);
    // The check waits for a step after destroy(), by which time the material must have gone with
    // its component.
    world->step();
    EXPECT_FALSE(m);
}

TEST_F(EffectsTest, RainClockWrapsOnlyAbove100) {
    // A quarter-second frame is exact in float, so the sum of exactly 100 can be tested.
    world->clock().setTargetFrameRate(4);
    // Each start gets one frame of 0.25: 99.75 reaches exactly 100 and stays, 99.8 reaches 100.05
    // and drops to 0, and 100 itself goes to 100.25 and drops to 0. The wrap sets the clock to 0
    // and does not carry the excess over.
    struct Row {
        float start, expected;
    } const rows[] = {{99.75f, 100}, {99.8f, 0}, {100, 0}, {10, 10.25f}};
    auto* rain = addEffect<Lumora_Atmosphere_Rain>();
    for (const Row& r : rows) {
        rain->setTimeX(r.start);
        frame();
        EXPECT_FLOAT_EQ(rain->timeX(), r.expected) << "from " << r.start;
        // The material must hold the clock as it is after the wrap; writing it before the wrap
        // would leave 100.05 here in the second row.
        EXPECT_FLOAT_EQ(rain->currentMaterial()->getFloat("_TimeX", -1), r.expected) << "from " << r.start;
    }
}

TEST_F(EffectsTest, RainForgetsItsFadeAcrossDisableButItsClockRunsOn) {
    auto* rain = addEffect<Lumora_Atmosphere_Rain>();
    // Speed and Size are plain fields, so assigning them writes nothing to a material. No frame is
    // drawn before the check, which means the enable itself must copy them over.
    rain->Speed = 0.4f;
    rain->Size = 2.5f;
    rain->setEnabled(false);
    rain->setEnabled(true);
    Ref<Material> m = rain->currentMaterial();
    ASSERT_TRUE(m);
    // Speed before size, as the shader takes them.
    EXPECT_FLOAT_EQ(m->getFloat("_Value4"), 0.4f);
    EXPECT_FLOAT_EQ(m->getFloat("_Value5"), 2.5f);
    // The fade goes the other way from the fields: the setter writes it straight into the current
    // material, so it can be read without a frame in between.
    rain->setFade(0.5f);
    EXPECT_FLOAT_EQ(m->getFloat("_Value", -1), 0.5f);
    frame();
    frame();
    float t = rain->timeX();
    EXPECT_GT(t, 1);

    rain->setEnabled(false);
    EXPECT_FALSE(m);
    rain->setFade(0.3f);  // no material: nothing to write, nothing fails
    rain->setEnabled(true);
    ASSERT_NE(rain->currentMaterial(), nullptr);
    // Neither the 0.5 set before the disable nor the 0.3 set during it comes back, since the
    // component keeps no copy of the fade and the new material starts at 0.
    EXPECT_FLOAT_EQ(rain->currentMaterial()->getFloat("_Value", -1), 0);
    // Read before the next frame, so this shows that the enable leaves the clock where it was; the
    // frame below then shows it moving on from there.
    EXPECT_FLOAT_EQ(rain->timeX(), t);
    frame();
    EXPECT_GT(rain->timeX(), t);
}

// Unlike the broken glass, these effects lose their material at a disable, so whatever returns
// after the enable must come from the component's own fields.
TEST_F(EffectsTest, FishEyeAndTvVignettingStartAgainFromTheirSetValues) {
    auto* eye = addEffect<Lumora_Distortion_FishEye>();
    EXPECT_FLOAT_EQ(eye->currentMaterial()->getFloat("_Distortion"), 0.484f);
    eye->setDistort(0.763f);
    eye->setEnabled(false);
    // With the material gone, the 0.763 found below can only have been kept by the component, and
    // the default 0.484 must not return.
    EXPECT_EQ(eye->currentMaterial(), nullptr);
    eye->setEnabled(true);
    EXPECT_FLOAT_EQ(eye->currentMaterial()->getFloat("_Distortion"), 0.763f);

    auto* tv = addEffect<Lumora_TV_Vignetting>();
    tv->setVignetting(0.4f);
    tv->setEnabled(false);
    tv->setEnabled(true);
    Material* m = tv->currentMaterial();
    ASSERT_NE(m, nullptr);
    // One setter drives two properties: 0.4 lands in both _Vignetting2 and _VignettingDirt, while
    // _Vignetting stays at 1.
    EXPECT_FLOAT_EQ(m->getFloat("_Vignetting", -1), 1);
    EXPECT_FLOAT_EQ(m->getFloat("_Vignetting2", -1), 0.4f);
    EXPECT_FLOAT_EQ(m->getFloat("_VignettingDirt", -1), 0.4f);
    EXPECT_EQ(m->getColor("_VignettingColor"), (Color{0, 0, 0, 1}));

    // Steam keeps nothing: a new material is clear again.
    auto* steam = addEffect<Lumora_Blur_Steam>();
    steam->setRadius(0.2f);
    steam->setEnabled(false);
    steam->setEnabled(true);
    // The radius of 0.2 is lost with the old material, but the quality of 0.75 is written each
    // time one is made.
    EXPECT_FLOAT_EQ(steam->currentMaterial()->getFloat("_Radius", -1), 0);
    EXPECT_FLOAT_EQ(steam->currentMaterial()->getFloat("_Quality", -1), 0.75f);
}

TEST_F(EffectsTest, DitherBlurDistanceSetWhileOffIsWhatTheFirstFrameShows) {
    useScreen(96, 160);
    showFixturePicture();
    PixelImage plain = frame();
    auto* blur = addEffect<Lumora_Blur_DitherOffset>();
    // Adding the effect makes no material, unlike the rain or the fish-eye, so callers must expect
    // null here until a distance is set or a frame is drawn.
    EXPECT_EQ(blur->currentMaterial(), nullptr);
    blur->setEnabled(false);
    // Setting the distance makes the material even though the effect is off, and the enable below
    // must then keep that one instead of replacing it.
    blur->setDistance({30, 10});
    Ref<Material> m = blur->currentMaterial();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getVector("_Distance"), (Vec4{30, 10, 0, 0}));
    EXPECT_FLOAT_EQ(m->getFloat("_Level"), 3);

    blur->setEnabled(true);
    EXPECT_GT(compare(plain, frame()).meanAbs, 1.0);
    EXPECT_EQ(blur->currentMaterial(), m.get());

    blur->setEnabled(false);
    EXPECT_FALSE(m);
    blur->setEnabled(true);
    frame();  // a frame makes a fresh one, back at no distance
    ASSERT_NE(blur->currentMaterial(), nullptr);
    // The fallback of nines tells a distance really written as zero from one that is missing. The
    // earlier {30, 10} went with the old material.
    EXPECT_EQ(blur->currentMaterial()->getVector("_Distance", {9, 9, 9, 9}), (Vec4{0, 0, 0, 0}));
}

TEST_F(EffectsTest, VignetteTakesTheNewAspectRatioAtEachEnable) {
    useScreen(100, 200);
    auto* vignette = addEffect<Vignette>();
    EXPECT_EQ(vignette->currentMaterial(), nullptr);  // no shader yet: nothing to make
    // The material is made at the enable, so a shader given to an effect that is already on would
    // need this off and on again to take hold.
    vignette->setEnabled(false);
    vignette->setShader(Shader::find("Vignette"));
    vignette->setEnabled(true);
    Ref<Material> m = vignette->currentMaterial();
    ASSERT_TRUE(m);
    // Width over height: 100 / 200 gives 0.5, and after the later change of screen 300 / 150 gives
    // 2.
    EXPECT_EQ(m->getVector("_Aspect"), (Vec4{0.5f, 1, 0, 0}));
    EXPECT_FLOAT_EQ(m->getFloat("_Falloff"), 0.5f);
    EXPECT_FLOAT_EQ(m->getFloat("_Dark"), 2);

    vignette->setEnabled(false);
    ASSERT_TRUE(m);  // no disable step
    useScreen(300, 150);
    // A plain field like the rain's Speed: the new darkness reaches the kept material at the
    // enable, together with the new aspect ratio.
    vignette->darkness = 1.2f;
    vignette->setEnabled(true);
    EXPECT_EQ(vignette->currentMaterial(), m.get());
    EXPECT_EQ(m->getVector("_Aspect"), (Vec4{2, 1, 0, 0}));
    EXPECT_FLOAT_EQ(m->getFloat("_Dark"), 1.2f);
}

TEST_F(EffectsTest, ScreenResolutionIsTheScreenInPixels) {
    // Both sides are odd, so a size that was halved or rounded to an even number on the way would
    // not match. The screen has to be set first, because no frame is drawn before the materials
    // are read.
    useScreen(1081, 2341);
    const Vec4 expected{1081, 2341, 0, 0};
    EXPECT_EQ(addEffect<Lumora_Atmosphere_Rain>()->currentMaterial()->getVector("_ScreenResolution"),
              expected);
    EXPECT_EQ(addEffect<Lumora_Blur_Steam>()->currentMaterial()->getVector("_ScreenResolution"), expected);
    EXPECT_EQ(addEffect<Lumora_Distortion_FishEye>()->currentMaterial()->getVector("_ScreenResolution"),
              expected);
    auto* dither = addEffect<Lumora_Blur_DitherOffset>();
    // Without a distance this effect would have no material to read.
    dither->setDistance({1, 1});
    EXPECT_EQ(dither->currentMaterial()->getVector("_ScreenResolution"), expected);
}

// Three strengths per effect are compared with the same plain frame: 0 may differ by one step in a
// channel, for rounding, the low one must be visible, and the high one must change the picture at
// least a fifth more than the low.
TEST_F(EffectsTest, EachMoodEffectLeavesThePictureAtZeroAndChangesItMoreAsItGrows) {
    using Drive = std::function<void(Node*, float)>;
    struct Row {
        const char* name;
        Drive drive;  // adds the effect on the first call, then sets its strength
        float low, high;
    };
    const Row rows[] = {
        {"broken glass",
         [](Node* n, float s) {
             auto* e = the<Lumora_TV_BrokenGlass>(n);
             e->setSmall(28.2f * s);
             e->setMed(35.3f * s);
             e->setHigh(4.59f * s);
             e->setBig(45.9f * s);
         },
         0.3f, 1},
        {"tv vignetting", [](Node* n, float s) { the<Lumora_TV_Vignetting>(n)->setVignetting(s); }, 0.1f,
         0.4f},
        {"rain", [](Node* n, float s) { the<Lumora_Atmosphere_Rain>(n)->setFade(s); }, 0.2f, 0.55f},
        {"steam", [](Node* n, float s) { the<Lumora_Blur_Steam>(n)->setRadius(s); }, 0.05f, 0.2f},
        {"dither blur",
         [](Node* n, float s) {
             // The blur is slanted, with half as much vertically: the low strength of 8 gives {8,
             // 4} and the high one of 40 gives {40, 20}.
             the<Lumora_Blur_DitherOffset>(n)->setDistance({s, s * 0.5f});
         },
         8, 40},
        {"fish-eye", [](Node* n, float s) { the<Lumora_Distortion_FishEye>(n)->setDistort(s); }, 0.2f,
         0.763f},
        {"vignette",
         [](Node* n, float s) {
             Vignette* v = n->getComponent<Vignette>();
             // The helper above is not enough here, since the vignette needs its shader before an
             // enable to have a material. This is done on the first call only; later calls just
             // set the values.
             if (!v) {
                 v = n->addComponent<Vignette>();
                 v->setEnabled(false);
                 v->setShader(Shader::find("Vignette"));
                 v->setEnabled(true);
             }
             // The first value stays at 0.5, so only the second one, the darkness, grows between
             // the strengths.
             v->set(0.5f, s);
         },
         0.5f, 2},
    };
    for (const Row& r : rows) {
        // A new world for each row, so that the effect of the row before is not still on the
        // camera. The camera's node is therefore read after this.
        freshWorld();
        useScreen(180, 320);
        showFixturePicture();
        PixelImage plain = frame();
        Node* node = camera->node();
        r.drive(node, 0);
        EXPECT_LE(compare(plain, frame()).maxChannel, 1) << r.name;
        r.drive(node, r.low);
        double low = compare(plain, frame()).meanAbs;
        r.drive(node, r.high);
        double high = compare(plain, frame()).meanAbs;
        EXPECT_GT(low, 0.3) << r.name;
        // For example, a low difference of 2.0 asks for a high one above 2.4.
        EXPECT_GT(high, low * 1.2) << r.name << ": " << low << " then " << high;
    }
}

// The cracks, the TV vignette and the rain draw from their pictures where the story has them (the
// built assets) and from their procedural stand-ins where it does not: either way they show, and
// the two ways differ.
TEST_F(EffectsTest, CracksVignetteAndRainDrawFromTheirPicturesWhereThereAreAny) {
    using Add = std::function<void(Node*)>;
    struct Row {
        const char* name;
        Add add;
    } const rows[] = {
        {"broken glass",
         [](Node* n) {
             auto* e = n->addComponent<Lumora_TV_BrokenGlass>();
             e->setSmall(28.2f);
             e->setMed(35.3f);
             e->setHigh(5.1f);
             e->setBig(51);
         }},
        {"tv vignetting", [](Node* n) { n->addComponent<Lumora_TV_Vignetting>()->setVignetting(0.4f); }},
        {"rain", [](Node* n) { n->addComponent<Lumora_Atmosphere_Rain>()->setFade(0.56f); }},
    };
    // Kept outside the loops, so one registry serves each of the worlds made below.
    TypeRegistry types;
    registerRenderTypes(types);  // the pictures' loader
    for (const Row& r : rows) {
        PixelImage looks[2];
        for (int withPictures = 0; withPictures < 2; ++withPictures) {
            freshWorld();
            Assets::setRoot(withPictures ? STORY_BINARY_DIR "/assets" : STORY_SOURCE_DIR "/assets");
            // Repeated in each pass because the service belongs to the world, which has just been
            // replaced.
            world->service<Resources>().setTypes(types);
            useScreen(180, 320);
            showFixturePicture();
            PixelImage plain = frame();
            r.add(camera->node());
            looks[withPictures] = frame();
            EXPECT_GT(compare(plain, looks[withPictures]).meanAbs, 1.0)
                << r.name << (withPictures ? " with" : " without") << " its picture";
        }
        EXPECT_GT(compare(looks[0], looks[1]).meanAbs, 1.0) << r.name;
    }
    // The root is static and outlives the worlds, and the last pass left it at the built assets.
    Assets::setRoot(STORY_SOURCE_DIR "/assets");
}

// The names are looked up as strings, so renaming a member's registration breaks this test before
// it breaks a scene. It needs no world, and it checks only that the entries exist, not what they
// do.
TEST(MoodEffectTypes, SceneDataReachesEveryFieldAndSetter) {
    TypeRegistry types;
    registerRenderTypes(types);
    registerMoodEffectTypes(types);
    struct Row {
        const char* type;
        std::vector<const char*> fields, ops;
    } const rows[] = {
        {"Lumora_TV_BrokenGlass", {}, {"setSmall", "setMed", "setHigh", "setBig"}},
        {"Lumora_TV_Vignetting",
         {"Vignetting", "VignettingFull", "VignettingDirt", "VignettingColor"},
         {"setVignetting"}},
        {"Lumora_Atmosphere_Rain", {"Intensity", "DirectionX", "Size", "Speed", "Distortion"}, {"setFade"}},
        {"Lumora_Blur_Steam", {}, {"setRadius"}},
        {"Lumora_Blur_DitherOffset", {}, {"setDistance"}},
        {"Lumora_Distortion_FishEye", {"Distortion"}, {"setDistort"}},
        {"Vignette", {"_falloff", "darkness", "_shader"}, {"set"}},
    };
    for (const Row& r : rows) {
        const auto* info = types.find(r.type);
        // A missing type ends the test here, because the lines below read through the pointer.
        ASSERT_NE(info, nullptr) << r.type;
        for (const char* f : r.fields) EXPECT_NE(info->field(f), nullptr) << r.type << "." << f;
        for (const char* o : r.ops) EXPECT_NE(info->op(o), nullptr) << r.type << "." << o;
    }
}

}  // namespace
}  // namespace story_test
