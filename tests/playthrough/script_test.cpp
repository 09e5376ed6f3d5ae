// The script language as authors write it, and node paths as scripts name them.
#include "app/script.hpp"

#include <gtest/gtest.h>

#include "app/node_path.hpp"
#include "engine/core/world.hpp"

namespace {

using story::StepKind;

// One script line and the single step it must become. A slot the line does not fill is written as
// empty and compared too, so an argument stored in the wrong slot fails the case.
struct GoodCase {
    const char* line;
    StepKind kind;
    std::vector<float> numbers;
    // `path` is more than a node path: shot names, mixer parameters, preference keys and scene
    // names are expected there as well. `text` takes the part of a field target after the colon,
    // and `value` what the step compares with: `Canvas/a:Type.field "[1, 2]"` splits into
    // `Canvas/a`, `Type.field` and `[1, 2]`.
    std::string path, text, value;
};

TEST(ScriptParse, EachStepReadsItsArguments) {
    const GoodCase cases[] = {
        {"wait 1.5", StepKind::Wait, {1.5f}, "", "", ""},
        {"tap 10 -20", StepKind::TapPoint, {10, -20}, "", "", ""},
        {"tap Canvas/home/title", StepKind::TapPath, {}, "Canvas/home/title", "", ""},
        {"tap \"Canvas/home/panel/chp title/arrow\"",
         StepKind::TapPath,
         {},
         "Canvas/home/panel/chp title/arrow",
         "",
         ""},
        {"drag 0 0 -600 0 0.8", StepKind::DragPoints, {0, 0, -600, 0, 0.8f}, "", "", ""},
        {"drag //pad 0 100 0.5", StepKind::DragPath, {0, 100, 0.5f}, "//pad", "", ""},
        {"scroll 0 -3", StepKind::Scroll, {0, -3}, "", "", ""},
        {"scroll 0 -3 //page", StepKind::Scroll, {0, -3}, "//page", "", ""},
        {"back", StepKind::Back, {}, "", "", ""},
        {"shot 01-title", StepKind::Shot, {}, "01-title", "", ""},
        {"mixer MusicVol -80", StepKind::SetMixer, {-80}, "MusicVol", "", ""},
        {"expect pref chapter 2", StepKind::ExpectPref, {}, "chapter", "", ""},
        {"expect scene home", StepKind::ExpectScene, {}, "home", "", ""},
        {"expect inactive //chapters   # a comment", StepKind::ExpectInactive, {}, "//chapters", "", ""},
        {"expect text //title \"a \\\"b\\\"\\nc\"", StepKind::ExpectText, {}, "//title", "", "a \"b\"\nc"},
        {"expect field Canvas/a:Type.field \"[1, 2]\"",
         StepKind::ExpectField,
         {},
         "Canvas/a",
         "Type.field",
         "[1, 2]"},
        {"expect position //photo 150 -20.5", StepKind::ExpectPosition, {150, -20.5f}, "//photo", "", ""},
        {"expect field \"Canvas/chp title:FadeGroup.alpha\" 1",
         StepKind::ExpectField,
         {},
         "Canvas/chp title",
         "FadeGroup.alpha",
         "1"},
    };
    // Every slot is compared exactly, floats included, so the expected numbers are float literals
    // such as 0.8f, which a double 0.8 would not equal.
    for (const auto& c : cases) {
        auto r = story::parseScript(c.line);
        // This must stop the test: a failed parse leaves no steps to index below. The message
        // reads `*r.error` only when the assertion fails, which is when there is an error to read.
        ASSERT_FALSE(r.error) << c.line << ": " << *r.error;
        ASSERT_EQ(r.steps.size(), 1u) << c.line;
        const auto& s = r.steps[0];
        EXPECT_EQ(s.kind, c.kind) << c.line;
        EXPECT_EQ(s.numbers, c.numbers) << c.line;
        EXPECT_EQ(s.path, c.path) << c.line;
        EXPECT_EQ(s.text, c.text) << c.line;
        EXPECT_EQ(s.value, c.value) << c.line;
    }
    // The expected preference is a whole number kept in `whole`, apart from `numbers`, which the
    // table above expects to stay empty for this step. `at(0)` throws if the line was refused,
    // which also fails the test.
    EXPECT_EQ(story::parseScript("expect pref chapter -5").steps.at(0).whole, -5);
    // The monkey's seconds, then the nodes it keeps off, quoted where a name has spaces.
    auto monkey = story::parseScript("monkey 2.5 //delete \"Canvas/chp title/arrow\"").steps.at(0);
    EXPECT_EQ(monkey.kind, StepKind::Monkey);
    EXPECT_EQ(monkey.numbers, std::vector<float>{2.5f});
    // The quotes only group a name with spaces and are gone from the stored path; the order of the
    // nodes is kept.
    EXPECT_EQ(monkey.paths, (std::vector<std::string>{"//delete", "Canvas/chp title/arrow"}));
    EXPECT_TRUE(story::parseScript("monkey 60").steps.at(0).paths.empty());
    // The largest 32-bit signed integer. A float would round it to 2147483648, so this passes only
    // if the digits are never taken through one; that next number up is among the refused lines
    // below.
    EXPECT_EQ(story::parseScript("expect pref chapter 2147483647").steps.at(0).whole, 2147483647);
}

// Each bad line is refused as a whole script, with the line number in the error and no steps from
// the good line before it.
TEST(ScriptParse, MistakesNameTheirLineAndNothingRuns) {
    const char* cases[] = {
        "jump 1",                     // unknown step
        "wait",                       // missing number
        "wait soon",                  // not a number
        "tap 1 2 3",                  // neither a point nor a path
        "back now",                   // the back key takes nothing
        "drag //pad 0 1",             // missing seconds
        "shot ../outside",            // a shot name cannot leave the shots folder
        "expect text //a unquoted",   // text must be quoted
        "expect text //a \"open",     // unclosed quote
        "expect field Canvas/a.b 1",  // no component part
        "expect colour //a red",      // unknown expectation
        "monkey",                     // missing seconds
        "monkey //delete 5",          // seconds first, then the nodes to keep off
        // Numbers that no step can mean: each would have hung, passed falsely or done nothing.
        "wait nan",
        "wait inf",
        "wait -1",
        "wait 0",
        "wait 1e30",
        "wait 3601",
        "monkey 0",
        "monkey -2",
        "monkey nan",
        "monkey 3601",
        "drag 0 0 10 0 3e8",
        "drag 0 0 10 0 -1",
        "drag //pad nan 0 1",
        "drag 0 0 1e6 0 1",
        "tap nan 0",
        "tap 0 inf",
        "scroll nan nan",
        "scroll 0 1e9",
        "scroll 0 1 nan 0",
        "mixer MusicVol inf",
        "mixer MusicVol nan",
        "mixer MusicVol -81",
        "mixer MusicVol 21",
        "expect pref chapter 2.9",
        "expect pref chapter 2.0",
        "expect pref chapter nan",
        "expect pref chapter 1e20",
        "expect pref chapter 2147483648",
        "expect pref chapter two",
        "expect position //photo nan nan",
        "expect position //photo 0 inf",
        "expect field Canvas/a:T.f nan",
        "expect field Canvas/a:T.f \"[1, inf]\"",
        "expect field Canvas/a:T.f 1e999",
    };
    for (const char* bad : cases) {
        auto r = story::parseScript(std::string("wait 1\n") + bad + "\n");
        ASSERT_TRUE(r.error) << bad;
        // `rfind` with position 0 can only match at the very start, so this asks whether the
        // message begins with the line number.
        EXPECT_EQ(r.error->rfind("line 2:", 0), 0u) << *r.error;
        EXPECT_TRUE(r.steps.empty()) << bad;
    }
}

// The tree is Canvas with children home (holding chp title) and title (holding play), then a
// second root, Audio. Indexes count from zero in the order of creation, so adding or reordering
// nodes here changes what the `#` paths below mean.
TEST(NodePath, RootsChildrenAnywhereAndIndexes) {
    engine::World world;
    engine::Node* canvas = world.createNode("Canvas");
    engine::Node* home = canvas->addChild("home");
    engine::Node* card = home->addChild("chp title");
    engine::Node* title = canvas->addChild("title");
    engine::Node* play = title->addChild("play");
    world.createNode("Audio");
    // The space needs no quotes here: quoting belongs to the script language, and the resolver is
    // given the bare path.
    EXPECT_EQ(story::resolveNodePath(world, "Canvas/home/chp title"), card);
    EXPECT_EQ(story::resolveNodePath(world, "/Canvas/title/play"), play);
    // Two leading slashes find the first name at any depth, here two levels below the root; one
    // leading slash, as above, still starts from the roots.
    EXPECT_EQ(story::resolveNodePath(world, "//play"), play);
    EXPECT_EQ(story::resolveNodePath(world, "//title/play"), play);
    // Child 1 of Canvas is title, and child 0 of title is play.
    EXPECT_EQ(story::resolveNodePath(world, "Canvas/#1/#0"), play);
    // At the top of a path an index counts the roots, so 1 is Audio.
    EXPECT_EQ(story::resolveNodePath(world, "#1")->name, "Audio");
    // A path that leads nowhere gives null: an unknown name, an index past the two children of
    // Canvas, an index that is no number, and the empty path.
    EXPECT_EQ(story::resolveNodePath(world, "Canvas/nowhere"), nullptr);
    EXPECT_EQ(story::resolveNodePath(world, "Canvas/#9"), nullptr);
    EXPECT_EQ(story::resolveNodePath(world, "Canvas/#x"), nullptr);
    EXPECT_EQ(story::resolveNodePath(world, ""), nullptr);
}

}  // namespace
