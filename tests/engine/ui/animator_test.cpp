// The animator: states, triggers, loops, and clips read from scene data.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

using namespace engine;
using nlohmann::json;

namespace {

// A star: idles with a pulse, "Pressed" spins it once and holds, "Connected" tints it and goes
// back to idling, and an arm below it swings while idling.
const char* kStar = R"({
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "loop": true, "clip": {"tracks": [
       {"property": "localScale", "keys": [[0, 1], [0.5, 2], [1, 1]]},
       {"path": "arm/hand", "property": "anchoredPosition.y", "keys": [[0, 0], [1, 30]]}]}},
    {"name": "Spin", "loop": false, "clip": {"tracks": [
       {"property": "rotation.z", "keys": [[0, 0], [0.5, 90]]}]}},
    {"name": "Connected", "loop": false, "next": "Idle", "clip": {"length": 0.4, "tracks": [
       {"property": "color", "keys": [[0, [1, 0, 0]], [0.2, [0, 0, 1, 0.5]]]},
       {"property": "color.a", "keys": [[0, 1]]}]}}
  ],
  "triggers": {"Pressed": "Spin"}
})";

// Plays the star controller on a small node tree at 30 frames per second and compares the pose
// with values worked out from the keys. The first frame in a state samples time 0, so n frames
// after a trigger show the time (n - 1) / 30 s; the expected numbers below depend on that. The
// separate data tests only parse: they check which path a mistake is reported under, and the
// defaults and trigger lookup of a correct controller.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<AnimationDataError> errors;
        // No sprite resolver is passed, as the star has no sprite track.
        controller = parseAnimatorController(json::parse(kStar), nullptr, errors);
        ASSERT_TRUE(errors.empty()) << errors.front().path << ": " << errors.front().message;
        world.clock().setTargetFrameRate(30);
        Node* canvas = world.createNode("Canvas");
        canvas->makeRect();
        canvas->addComponent<Canvas>();
        star = canvas->addChild("star");
        image = star->addComponent<Image>();
        // The names must match the "arm/hand" path in the clip, which is relative to the
        // animator's node.
        hand = star->addChild("arm")->addChild("hand");
        animator = star->addComponent<Animator>();
        animator->controller = controller;
    }
    /// Runs n frames of 1/30 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    float scale() const { return star->localScale().x; }

    World world;
    std::shared_ptr<AnimatorController> controller;
    Node* star = nullptr;
    Node* hand = nullptr;
    Image* image = nullptr;
    Animator* animator = nullptr;
};

// Between keys the value is interpolated: at 0.7 s the scale is 2 - 0.2 / 0.5 = 1.6. The key holds
// a single number, which drives x and y alike.
TEST_F(AnimatorTest, DefaultStateLoopsWhileEnabled) {
    // The first update samples the start; each later one a frame (1/30 s) further on.
    frames(1);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(scale(), 1, 1e-4);
    frames(15);  // 0.5 s
    EXPECT_NEAR(scale(), 2, 1e-3);
    EXPECT_NEAR(hand->anchoredPosition().y, 15, 1e-3);
    frames(30);  // 1.5 s: wrapped to 0.5
    EXPECT_NEAR(scale(), 2, 1e-3);
    frames(6);  // 0.7 s
    EXPECT_NEAR(scale(), 1.6f, 1e-3);
    EXPECT_NEAR(star->localScale().y, 1.6f, 1e-3);
}

TEST_F(AnimatorTest, TriggersRestartTheirStateAndClipsThatDoNotLoopHoldTheEnd) {
    // Ten frames leave Idle at 0.3 s, where the scale is 1 + 0.3 / 0.5 = 1.6; the check further
    // down relies on this.
    frames(10);
    EXPECT_TRUE(animator->setTrigger("Pressed"));
    frames(1);
    EXPECT_EQ(animator->currentState(), "Spin");
    EXPECT_NEAR(star->localEulerAngles().z, 0, 1e-4);
    frames(6);  // 0.2 s
    EXPECT_NEAR(star->localEulerAngles().z, 36, 1e-3);
    // Far past the last key at 0.5 s, so the spin must hold 90 degrees and stay in its state.
    frames(60);
    EXPECT_EQ(animator->currentState(), "Spin");
    EXPECT_NEAR(star->localEulerAngles().z, 90, 1e-4);
    EXPECT_NEAR(scale(), 1.6f, 1e-3);  // Spin does not animate the scale: it stays as Idle left it
    // The same trigger again plays the spin from its start.
    EXPECT_TRUE(animator->setTrigger("Pressed"));
    // The restart samples 0 first, so four frames reach 0.1 s, a fifth of the way to 90 degrees.
    frames(4);
    EXPECT_NEAR(star->localEulerAngles().z, 18, 1e-3);
    // A state's own name works as a trigger; an unknown one changes nothing.
    EXPECT_FALSE(animator->setTrigger("Wobble"));
    EXPECT_EQ(animator->currentState(), "Spin");
}

TEST_F(AnimatorTest, StateWithNextPlaysOnAfterItsEnd) {
    frames(1);
    // There is no "Connected" entry under the triggers; the state is found by its own name.
    EXPECT_TRUE(animator->setTrigger("Connected"));
    frames(4);  // 0.1 s: halfway through the tint
    EXPECT_NEAR(image->color.r, 0.5f, 1e-4);
    EXPECT_NEAR(image->color.b, 0.5f, 1e-4);
    EXPECT_NEAR(image->color.a, 1, 1e-4);  // the alpha track is applied after the colour track
    // Fourteen frames in all reach 0.433 s, past the length of 0.4, so Idle has taken over. It has
    // no colour track, so the tint's last value stays.
    frames(10);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(image->color, (Color{0, 0, 1, 1}));
}

TEST_F(AnimatorTest, DisablingFreezesThePoseAndEnablingStartsTheDefaultState) {
    frames(5);
    animator->setTrigger("Pressed");
    frames(7);
    animator->setEnabled(false);
    // The spin is at 0.2 s here, in the middle of its motion, so a pose that went on moving or was
    // reset would differ.
    float frozen = star->localEulerAngles().z;
    // A disabled animator refuses triggers, even ones it knows.
    EXPECT_FALSE(animator->setTrigger("Pressed"));
    frames(10);
    EXPECT_EQ(star->localEulerAngles().z, frozen);
    animator->setEnabled(true);
    // Checked without a step: enabling itself resets the state and its time, and the interrupted
    // spin is not resumed.
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(animator->stateTime(), 0);
}

// The current state and time belong to the animator, not to the controller, so triggering one
// leaves the other idling. The second node has no "arm/hand" below it, and its other tracks must
// play all the same.
TEST_F(AnimatorTest, ControllersAreShared) {
    Node* other = star->parent()->addChild("other");
    auto* second = other->addComponent<Animator>();
    second->controller = controller;
    frames(1);
    second->setTrigger("Pressed");
    frames(8);
    // Eight frames reach 7/30 s. Six steps of 1/30 s make 36 degrees, and the seventh adds 90 /
    // 0.5 / 30 = 6.
    EXPECT_NEAR(other->localEulerAngles().z, 36 + 6, 1e-3);
    EXPECT_EQ(animator->currentState(), "Idle");
}

// The paths point into the JSON by index: "/keys/1/0" is the time of the second key, "/keys/0/1"
// the value of the first. Each input holds one mistake and must give exactly one error, without
// follow-up errors. In the case where "next" names an existing state, the mistake is that the
// state loops, which is the default when "loop" is left out.
TEST(AnimatorDataTest, MistakesAreReportedWithTheirPath) {
    struct Case {
        const char* data;
        const char* path;
    };
    const Case cases[] = {
        {R"([])", ""},
        {R"({"states": []})", "/states"},
        {R"({"states": [{"loop": true, "clip": {"tracks": []}}]})", "/states/0/name"},
        {R"({"states": [{"name": "A", "clip": {"tracks": []}}, {"name": "A", "clip": {"tracks": []}}]})",
         "/states/1/name"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "size", "keys": [[0, 1]]}]}}]})",
         "/states/0/clip/tracks/0/property"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "rotation.z", "keys": [[1, 0], [0.5, 1]]}]}}]})",
         "/states/0/clip/tracks/0/keys/1/0"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "color", "keys": [[0, 1]]}]}}]})",
         "/states/0/clip/tracks/0/keys/0/1"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "sprite", "keys": [[0, "Art/none"]]}]}}]})",
         "/states/0/clip/tracks/0/keys/0/1"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "localScale", "keys": [[0, "big"]]}]}}]})",
         "/states/0/clip/tracks/0/keys/0/1"},
        {R"({"states": [{"name": "A", "clip": {"tracks": []}}], "defaultState": "B"})", "/defaultState"},
        {R"({"states": [{"name": "A", "clip": {"tracks": []}}], "triggers": {"go": "B"}})", "/triggers/go"},
        {R"({"states": [{"name": "A", "loop": false, "next": "B", "clip": {"tracks": []}}]})",
         "/states/0/next"},
        {R"({"states": [{"name": "A", "next": "A", "clip": {"tracks": []}}]})", "/states/0/next"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [], "speed": 2}}]})", "/states/0/clip/speed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<AnimationDataError> errors;
        // With no resolver, a sprite name counts as not found, which the "Art/none" case needs.
        parseAnimatorController(json::parse(c.data), nullptr, errors);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].path, c.path) << errors[0].message;
    }
}

TEST(AnimatorDataTest, ClipLengthDefaultsToTheLastKey) {
    std::vector<AnimationDataError> errors;
    auto c = parseAnimatorController(json::parse(kStar), nullptr, errors);
    ASSERT_EQ(c->states.size(), 3u);
    EXPECT_EQ(c->defaultState, "Idle");
    EXPECT_FLOAT_EQ(c->states[0].clip.duration(), 1);
    // The last key is at 0.2 s, but an explicit length wins.
    EXPECT_FLOAT_EQ(c->states[2].clip.duration(), 0.4f);
    // The lookup returns an index into `states`. "Pressed" is found through the trigger table, the
    // other two by state name.
    EXPECT_EQ(c->stateForTrigger("Pressed"), 1);
    EXPECT_EQ(c->stateForTrigger("Connected"), 2);
    EXPECT_EQ(c->stateForTrigger("Spin"), 1);
}

}  // namespace
