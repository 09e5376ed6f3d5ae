// The UI image effects: which material each puts on its image and when, what
// it writes there, what a removed effect leaves behind for the next one on the
// same image, devices without image effects, and what their shaders do to the
// fixture picture as their strength grows.
#include <functional>
#include <string>
#include <vector>

#include "effects_support.hpp"
#include "engine/data/registry.hpp"
#include "engine/render/system_info.hpp"
#include "game/effects/glintra_broken_screen.hpp"
#include "game/effects/glintra_burning_fx.hpp"
#include "game/effects/glintra_heat.hpp"
#include "game/effects/glintra_liquify.hpp"
#include "game/effects/glintra_rain.hpp"
#include "game/effects/glintra_real_vhs.hpp"
#include "game/effects/image_effect_types.hpp"

namespace story_test {
namespace {

using story::Glintra_BrokenScreen;
using story::Glintra_BurningFX;
using story::Glintra_Heat;
using story::Glintra_Liquify;
using story::Glintra_Rain;
using story::Glintra_realVHS;

class ImageEffectsTest : public EffectsTest {
protected:
    void TearDown() override {
        // The switch is static, so it would outlast a test that turns it off and reach the tests
        // after it.
        SystemInfo::setSupportsImageEffects(true);
        EffectsTest::TearDown();
    }
    /// The fixture picture over the whole screen, as the image the effects go on.
    Image* picturedImage() {
        showFixturePicture();
        Node* root = canvas->node();
        // showFixturePicture has just added its image to the canvas, so the last child is the one
        // wanted. Anything added to the canvas in between would be returned instead.
        return root->child(root->childCount() - 1)->getComponent<Image>();
    }
    /// A small plain image of its own.
    Image* plainImage() { return addImage(canvas->node(), {0, 0}, {8, 8}, Color::white()); }
};

TEST_F(ImageEffectsTest, ScreenResolutionHalvesOnlyTheWidthForRainAndTape) {
    // The size is set before the world is made anew, so the camera and canvas start with it. The
    // odd width also shows the rounding: half of 1081 is expected as 540, while the height stays
    // 2341.
    useScreen(1081, 2341);
    freshWorld();
    Image* rain = plainImage();
    Image* tape = plainImage();
    Image* broken = plainImage();
    rain->node()->addComponent<Glintra_Rain>();
    tape->node()->addComponent<Glintra_realVHS>();
    broken->node()->addComponent<Glintra_BrokenScreen>();
    EXPECT_EQ(rain->material()->getVector("_ScreenResolution"), (Vec4{540, 2341, 0, 0}));
    EXPECT_EQ(tape->material()->getVector("_ScreenResolution"), (Vec4{540, 2341, 0, 0}));
    EXPECT_EQ(broken->material()->getVector("_ScreenResolution"), (Vec4{1081, 2341, 0, 0}));
}

TEST_F(ImageEffectsTest, LiquifyInvertsItsAlpha) {
    Image* image = plainImage();
    auto* liquify = image->node()->addComponent<Glintra_Liquify>();
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Alpha", -1), 0);  // field 1: opaque
    EXPECT_FLOAT_EQ(image->material()->getFloat("TurnToLiquid"), 0.052f);
    // Each row is the alpha given and the one the material must hold, 1 - a: 0.25 becomes 0.75.
    // The last row is also the value that the re-enable below has to bring back.
    const float cases[][2] = {{0, 1}, {1, 0}, {0.25f, 0.75f}};
    for (auto [a, expected] : cases) {
        liquify->setAlpha(a);
        EXPECT_FLOAT_EQ(image->material()->getFloat("_Alpha", -1), expected) << a;
    }
    // The stored alpha comes back, inverted, in the material of the next enable.
    liquify->setEnabled(false);
    liquify->setEnabled(true);
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Alpha", -1), 0.75f);
}

TEST_F(ImageEffectsTest, LiquifyWaterTextureIsSetOnlyOnItsFirstFrame) {
    Image* image = plainImage();
    auto* liquify = image->node()->addComponent<Glintra_Liquify>();
    // Adding the effect makes the material at once, but the water texture waits for the first
    // step.
    EXPECT_FALSE(image->material()->hasProperty("_MainTex2"));
    world->step();
    EXPECT_TRUE(image->material()->hasProperty("_MainTex2"));

    // Disabling takes the material away, so the one made on enabling starts without the texture.
    // The effect's first frame is already spent, and further steps do not set it again.
    liquify->setEnabled(false);
    EXPECT_EQ(image->material(), nullptr);
    liquify->setEnabled(true);
    world->step();
    world->step();
    ASSERT_NE(image->material(), nullptr);
    EXPECT_FALSE(image->material()->hasProperty("_MainTex2"));
}

TEST_F(ImageEffectsTest, TapeChangeParamWithZerosKeepsJitter) {
    Image* image = plainImage();
    auto* tape = image->node()->addComponent<Glintra_realVHS>();
    // Writing the field alone is not relied on to reach the material; switching off and on makes a
    // new one filled from the fields.
    tape->JITTER = 0.4f;
    tape->setEnabled(false);
    tape->setEnabled(true);
    tape->changeParam(0, 0, 0, 0);
    Material* m = image->material();
    // The -1 is the fallback for a property that is not set, so a missing one cannot pass as the
    // expected 0.
    for (const char* name : {"TRACKING", "GLITCH", "NOISE"})
        EXPECT_FLOAT_EQ(m->getFloat(name, -1), 0) << name;
    EXPECT_FLOAT_EQ(m->getFloat("CONTRAST"), 1);
    EXPECT_FLOAT_EQ(m->getFloat("JITTER"), 0.4f);
    EXPECT_FLOAT_EQ(m->getFloat("Brightness"), -0.1f);
    EXPECT_FLOAT_EQ(tape->JITTER, 0.4f);
}

TEST_F(ImageEffectsTest, RemovedTapeStaysOnTheImageUntilABrokenScreenReplacesIt) {
    Image* image = picturedImage();
    PixelImage plain = frame();
    auto* tape = image->node()->addComponent<Glintra_realVHS>();
    tape->changeParam(1, 1, 1, 1);
    // A Ref turns false once its object is destroyed, so the check further down shows that the
    // material outlives the effect that made it.
    Ref<Material> tapeMaterial = image->material();
    destroy(tape);
    PixelImage afterRemoval = frame();
    world->step();
    ASSERT_TRUE(tapeMaterial);
    EXPECT_EQ(image->material(), tapeMaterial.get());
    EXPECT_FLOAT_EQ(tapeMaterial->getFloat("NOISE"), 1);
    EXPECT_GT(compare(plain, afterRemoval).meanAbs, 2.0);  // still drawn through the tape

    auto* broken = image->node()->addComponent<Glintra_BrokenScreen>();
    // The new effect must bring its own material. If it kept the one left by the tape, its fade
    // would go to a shader that is not the broken screen's.
    ASSERT_NE(image->material(), tapeMaterial.get());
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Fade", -1), 1);
    broken->setFade(0.2f);
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Fade", -1), 0.2f);
}

// Chapter four removes one effect and enables the next on the same image in one step.
TEST_F(ImageEffectsTest, RemovingOneEffectAndEnablingAnotherLeavesTheNewOneShowing) {
    struct Case {
        std::string name;
        // Returns the effect as its base type, so one loop can add and destroy effects of
        // different classes.
        std::function<Component*(Node*)> addOld;
    };
    const Case cases[] = {
        {"rain", [](Node* n) -> Component* { return n->addComponent<Glintra_Rain>(); }},
        {"broken screen", [](Node* n) -> Component* { return n->addComponent<Glintra_BrokenScreen>(); }},
        {"heat", [](Node* n) -> Component* { return n->addComponent<Glintra_Heat>(); }},
        {"tape", [](Node* n) -> Component* { return n->addComponent<Glintra_realVHS>(); }},
    };
    for (const Case& c : cases) {
        // A new image for each case, so a material left behind by one effect cannot affect the
        // next.
        Image* image = plainImage();
        Component* old = c.addOld(image->node());
        auto* liquify = image->node()->addComponent<Glintra_Liquify>();
        // Liquify is made beforehand and switched off, so that the change-over below is an enable
        // and not an add.
        liquify->setEnabled(false);
        world->step();

        // There is no step between the two calls, so clean-up of the old effect may still run
        // after liquify has put its material on the image. The two steps let it finish; if it
        // cleared the image's material then, the check for null below would fail.
        destroy(old);
        liquify->setEnabled(true);
        world->step();
        world->step();
        ASSERT_NE(image->material(), nullptr) << c.name;
        // The property tells whose material is showing, and the setter call after it proves that
        // liquify still writes to that same material.
        EXPECT_TRUE(image->material()->hasProperty("TurnToLiquid")) << c.name;
        liquify->setTurnToLiquid(0.5f);
        EXPECT_FLOAT_EQ(image->material()->getFloat("TurnToLiquid"), 0.5f) << c.name;
    }
}

TEST_F(ImageEffectsTest, WithoutImageEffectsFourOfFiveSwitchOffUnfilled) {
    // Must come before the effects are added, because adding one enables it and that is when
    // support matters.
    SystemInfo::setSupportsImageEffects(false);
    struct Case {
        std::string name;
        std::function<Component*(Node*)> add;
        const char* parameter;  // one that the enable step writes
        bool staysOn;
    };
    const Case cases[] = {
        {"rain", [](Node* n) -> Component* { return n->addComponent<Glintra_Rain>(); }, "_Value", false},
        {"tape", [](Node* n) -> Component* { return n->addComponent<Glintra_realVHS>(); }, "TRACKING", false},
        {"broken", [](Node* n) -> Component* { return n->addComponent<Glintra_BrokenScreen>(); }, "_Fade",
         false},
        {"liquify", [](Node* n) -> Component* { return n->addComponent<Glintra_Liquify>(); }, "TurnToLiquid",
         false},
        {"heat", [](Node* n) -> Component* { return n->addComponent<Glintra_Heat>(); }, "_Distortion", true},
    };
    for (const Case& c : cases) {
        Image* image = plainImage();
        Component* effect = c.add(image->node());
        world->step();
        EXPECT_EQ(effect->enabled(), c.staysOn) << c.name;
        Material* m = image->material();
        if (c.staysOn) {
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->hasProperty(c.parameter)) << c.name;
        } else {
            // An image with no material and one whose material was never filled both pass; what
            // counts is that the enable step wrote nothing.
            EXPECT_TRUE(!m || !m->hasProperty(c.parameter)) << c.name;
        }
    }
}

TEST_F(ImageEffectsTest, RainClockRunsAndWrapsPastOneHundred) {
    Image* image = plainImage();
    auto* rain = image->node()->addComponent<Glintra_Rain>();
    world->step();
    // One step's length stands for all later ones, so the arithmetic here needs a clock with even
    // steps. The rain's own clock starts at 1, hence 1 + dt.
    float dt = world->clock().deltaTime();
    EXPECT_FLOAT_EQ(image->material()->getFloat("_TimeX"), 1 + dt);
    rain->setFade(0.3f);
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Value"), 0.3f);
    // The clock survives a disable and enable while the material is made anew.
    rain->setEnabled(false);
    EXPECT_EQ(image->material(), nullptr);
    rain->setEnabled(true);
    // The new material gets the faded value from the effect, without another setFade.
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Value"), 0.3f);
    while (rain->timeX() + dt <= 100) world->step();
    // The loop stops when one more step would pass 100, so this is the step that wraps. The clock
    // restarts at 0 and drops the excess: 99.99 with a dt of 0.02 gives 0, not 0.01.
    world->step();
    EXPECT_FLOAT_EQ(rain->timeX(), 0);
    EXPECT_FLOAT_EQ(image->material()->getFloat("_TimeX", -1), 0);
}

TEST_F(ImageEffectsTest, BurningPulseClimbsThenFalls) {
    Image* image = plainImage();
    image->node()->addComponent<Glintra_BurningFX>();
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Alpha", -1), 0);
    world->step();
    EXPECT_FLOAT_EQ(image->material()->getFloat("_Distortion"), 0.02f);
    float dt = world->clock().deltaTime();
    // Steps in two seconds, rounded to the nearest: a dt of 1/30 gives 60. The first step is
    // already taken, so the loop below starts at 1 and makes the other 59.
    int half = static_cast<int>(2.0f / dt + 0.5f);
    float previous = 0.02f;
    for (int i = 1; i < half; ++i) {
        world->step();
        EXPECT_GT(image->material()->getFloat("_Distortion"), previous);
        previous = image->material()->getFloat("_Distortion");
    }
    EXPECT_NEAR(previous, 0.35f, 0.01f);
    // Half as long again plus one step, 31 at a dt of 1/30, goes well past the peak. Only a value
    // below the peak is asked for, not an exact one.
    for (int i = 0; i < half / 2 + 1; ++i) world->step();
    EXPECT_LT(image->material()->getFloat("_Distortion"), previous);
}

// Each effect at rising strengths on the fixture picture: nothing changes at 0, more at each step.
TEST_F(ImageEffectsTest, PictureChangesMoreAsStrengthGrows) {
    struct Case {
        std::string name;
        std::function<Component*(Node*)> add;
        // Writes straight to the material and bypasses the effect's fields, so a value holds only
        // while the effect neither rewrites it nor makes a new material.
        std::function<void(Material&, float)> strength;
        float low, high;
    };
    const Case cases[] = {
        {"rain", [](Node* n) -> Component* { return n->addComponent<Glintra_Rain>(); },
         [](Material& m, float s) { m.setFloat("_Value", s); }, 0.3f, 1},
        {"tape", [](Node* n) -> Component* { return n->addComponent<Glintra_realVHS>(); },
         [](Material& m, float s) {
             for (const char* p : {"TRACKING", "JITTER", "GLITCH", "NOISE"}) m.setFloat(p, s);
             // These two are held at 0 so that only the four strengths change the picture. The
             // tape can fill them with other values, -0.1 and 1 in the changeParam test, which
             // could show even at strength 0.
             m.setFloat("Brightness", 0);
             m.setFloat("CONTRAST", 0);
         },
         0.2f, 1},
        {"broken screen", [](Node* n) -> Component* { return n->addComponent<Glintra_BrokenScreen>(); },
         [](Material& m, float s) { m.setFloat("_Fade", s); }, 0.08f, 0.2f},
        {"liquify", [](Node* n) -> Component* { return n->addComponent<Glintra_Liquify>(); },
         [](Material& m, float s) { m.setFloat("TurnToLiquid", s); }, 0.2f, 1.02f},
        {"heat", [](Node* n) -> Component* { return n->addComponent<Glintra_Heat>(); },
         [](Material& m, float s) { m.setFloat("_Distortion", s); }, 1, 4},
        {"burning",
         [](Node* n) -> Component* {
             auto* b = n->addComponent<Glintra_BurningFX>();
             b->setEnabled(false);  // holds "_Distortion" where the case puts it
             return b;
         },
         [](Material& m, float s) { m.setFloat("_Distortion", s); }, 0.1f, 0.35f},
    };
    useScreen(96, 160);
    for (const Case& c : cases) {
        freshWorld();
        Image* image = picturedImage();
        // Captured before the effect is added, as the picture that all three strengths are
        // measured against.
        PixelImage plain = frame();
        c.add(image->node());
        // Burning is already off at this point, so its material has to stay on the image while it
        // is disabled. Rain and liquify take theirs away.
        ASSERT_NE(image->material(), nullptr) << c.name;
        // One reference serves all three frames, so the effect must not be switched off and on
        // inside the loop.
        Material& m = *image->material();
        double changed[3];
        const float strengths[3] = {0, c.low, c.high};
        for (int i = 0; i < 3; ++i) {
            c.strength(m, strengths[i]);
            changed[i] = compare(plain, frame()).meanAbs;
        }
        // Strength 0 may still differ by a mean of up to 0.3 of 255 levels. If it gives 0.1, the
        // low strength must exceed 0.35, and the high one only has to exceed the low.
        EXPECT_LT(changed[0], 0.3) << c.name;
        EXPECT_GT(changed[1], changed[0] + 0.25) << c.name;
        EXPECT_GT(changed[2], changed[1]) << c.name;
    }
}

// Scene data and stage bindings find the effects, their fields and their setters by these names.
TEST(ImageEffectTypes, RegistersEveryEffectWithItsFieldsAndSetters) {
    TypeRegistry types;
    story::registerImageEffectTypes(types);
    struct Case {
        const char* type;
        std::vector<const char*> fields, ops;
    };
    // Names are looked up as strings and must match the registered ones letter for letter,
    // "Constrast" included. The check is for presence only: a field or setter missing from this
    // table goes unnoticed, and the empty lists for burning test just the type.
    const Case cases[] = {
        {"_Glintra_Rain", {"Fade", "Intensity", "DirectionX", "Size", "Speed", "Distortion"}, {"setFade"}},
        {"_Glintra_realVHS", {"TRACKING", "JITTER", "GLITCH", "NOISE", "Constrast"}, {"changeParam"}},
        {"_Glintra_BrokenScreen", {"Fade", "Shadow"}, {"setFade"}},
        {"_Glintra_Liquify", {"_Alpha", "TurnToLiquid"}, {"setAlpha", "setTurnToLiquid"}},
        {"_Glintra_Heat", {"_Alpha", "Heat", "Speed"}, {}},
        {"_Glintra_BurningFX", {}, {}},
    };
    for (const Case& c : cases) {
        const TypeInfo* type = types.find(c.type);
        // Stops the test here, since the lookups below go through the pointer.
        ASSERT_NE(type, nullptr) << c.type;
        for (const char* f : c.fields) EXPECT_NE(type->field(f), nullptr) << c.type << "." << f;
        for (const char* o : c.ops) EXPECT_NE(type->op(o), nullptr) << c.type << "." << o;
    }
}

}  // namespace
}  // namespace story_test
