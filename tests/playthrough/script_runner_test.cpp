// The runner between the script and the world: which frames it asks to be drawn, how a stop
// request ends a run, and expectations that must not pass on a value that is no number or a
// preference that is not saved; and the script files it will read.
#include "app/script_runner.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/script.hpp"
#include "tests/support/prefs_support.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

struct Played {
    std::optional<std::string> failure;
    std::vector<long> drawnFrames;  // the frame counts of the frames asked to be drawn
    bool stopped = false;
};

/// Runs `script` on a bare world; `stopAfterFrame` > 0 asks the run to stop after that frame.
Played play(const std::string& script, std::optional<std::string> fieldValue = {}, long stopAfterFrame = 0,
            story::Monkey* monkey = nullptr) {
    engine::World world;
    world.clock().setTargetFrameRate(30);
    world.createNode("Canvas");
    Played out;
    bool drawNext = false;
    story::RunnerHost host;
    host.frame = [&] {
        world.step();
        if (drawNext) out.drawnFrames.push_back(world.clock().frameCount());
        drawNext = false;
    };
    host.drawNextFrame = [&] { drawNext = true; };
    host.shot = [](const std::string&) { return std::optional<std::string>{}; };
    host.readField = [&](engine::Node*, const std::string&) { return fieldValue; };
    host.monkey = monkey;
    host.stopRequested = [&]() -> std::optional<std::string> {
        if (stopAfterFrame > 0 && world.clock().frameCount() >= stopAfterFrame) return "stopped by SIGTERM";
        return std::nullopt;
    };
    auto parsed = story::parseScript(script);
    EXPECT_FALSE(parsed.error) << *parsed.error;
    story::ScriptRunner runner(world, host);
    out.failure = runner.run(parsed.steps);
    out.stopped = runner.stopped();
    return out;
}

TEST(ScriptRunner, DrawsTheLastFrameBeforeEachScreenshotAndNoOther) {
    // 30 frames of waiting, a tap's two frames, a drag's 1 + 3 + 1; expectations and the mixer
    // run no frame, so the shot after them still reads the frame before them.
    auto p = play(
        "wait 1\nexpect scene \"\"\nshot a\n"
        "tap 0 0\nshot b\nshot c\n"
        "drag 0 0 10 0 0.1\nwait 0.5\nshot d\n");
    EXPECT_FALSE(p.failure) << *p.failure;
    EXPECT_EQ(p.drawnFrames, (std::vector<long>{30, 32, 52}));
}

TEST(ScriptRunner, AMonkeyStepPlaysOnlyWithAMonkeyAndDrawsItsLastFrameForAShot) {
    // Without one it runs no frame: the shot after it reads the wait's last frame.
    auto without = play("wait 1\nmonkey 2 Canvas\nshot a\nwait 1\nshot b\n");
    EXPECT_FALSE(without.failure) << *without.failure;
    EXPECT_EQ(without.drawnFrames, (std::vector<long>{30, 60}));
    // With one, its two seconds of frames (nothing to keep in step on a bare canvas).
    story::Monkey monkey(1);
    auto with = play("wait 1\nmonkey 2 Canvas\nshot a\nwait 1\nshot b\n", {}, 0, &monkey);
    EXPECT_FALSE(with.failure) << *with.failure;
    EXPECT_EQ(with.drawnFrames, (std::vector<long>{90, 120}));
    EXPECT_GT(monkey.gestures(), 0);
    // A node to keep off that is not there is a mistake of the script, monkey or not.
    for (story::Monkey* m : {static_cast<story::Monkey*>(nullptr), &monkey}) {
        auto missing = play("monkey 1 //nowhere\n", {}, 0, m);
        ASSERT_TRUE(missing.failure);
        EXPECT_NE(missing.failure->find("no node at //nowhere"), std::string::npos) << *missing.failure;
    }
}

TEST(ScriptRunner, AStopRequestEndsTheRunBetweenFramesAndSaysWhy) {
    auto p = play("wait 3600\nwait 1\n", {}, 45);
    ASSERT_TRUE(p.failure);
    EXPECT_TRUE(p.stopped);
    EXPECT_NE(p.failure->find("line 1: wait 3600"), std::string::npos) << *p.failure;
    EXPECT_NE(p.failure->find("stopped by SIGTERM"), std::string::npos) << *p.failure;
}

TEST(ScriptRunner, AFieldThatIsNoNumberEqualsNoExpectedNumber) {
    struct Case {
        const char* found;
        const char* expect;
        bool passes;
    };
    const Case cases[] = {
        {"nan", "1", false},        {"null", "0", false},    {"[1.0, nan]", "\"[1, 0]\"", false},
        {"0.5004", "0.5", true},    {"0.502", "0.5", false}, {"[1.0,2.0]", "\"[1, 2]\"", true},
        {"\"text\"", "text", true}, {"true", "true", true},
    };
    for (const auto& c : cases) {
        auto p = play(std::string("expect field Canvas:T.f ") + c.expect + "\n", std::string(c.found));
        EXPECT_EQ(!p.failure, c.passes) << "found " << c.found << ", expected " << c.expect;
    }
}

// A value that lives only in memory is gone at the next start: `expect pref` passes only on one
// the store has saved, and says why it fails.
TEST(ScriptRunner, APreferenceThatIsNotSavedFailsItsExpectation) {
    auto state = std::make_shared<testsupport::FlakyStorage::State>();
    testsupport::PrefsLog log;
    engine::PrefsStore prefs(std::make_unique<testsupport::FlakyStorage>(state));
    prefs.setInt("chapter", 2);
    EXPECT_FALSE(play("expect pref chapter 2\n").failure);

    state->failWrites = "no space left on device";
    prefs.setInt("chapter", 5);
    auto p = play("expect pref chapter 5\n");
    ASSERT_TRUE(p.failure);
    EXPECT_NE(p.failure->find("found 5, but it is not saved: no space left on device"), std::string::npos)
        << *p.failure;
    p = play("expect pref chapter 4\n");
    ASSERT_TRUE(p.failure);
    EXPECT_NE(p.failure->find("found 5, and the store is not saved: no space left on device"),
              std::string::npos)
        << *p.failure;
    p = play("expect pref music 0\n");
    ASSERT_TRUE(p.failure);
    EXPECT_NE(p.failure->find("found no stored music"), std::string::npos) << *p.failure;

    state->failWrites.clear();
    prefs.setInt("music", 0);
    p = play("expect pref chapter 5\nexpect pref music 0\n");
    EXPECT_FALSE(p.failure) << *p.failure;
}

TEST(ScriptFile, OnlyAReadableRegularFileOfSaneSizeIsAScript) {
    std::string dir = testsupport::scratchDir("script-files");
    std::ofstream(dir + "/good.script") << "wait 1\n";
    std::ofstream(dir + "/huge.script") << std::string(story::kMaxScriptBytes + 1, '#');
    ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder");
    struct Case {
        std::string path;
        const char* why;  // empty: readable
    };
    const Case cases[] = {
        {dir + "/good.script", ""},
        {dir + "/folder", "not a regular file"},
        {dir + "/pipe", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir + "/missing.script", "no such file"},
        {dir + "/huge.script", "larger than"},
    };
    for (const auto& c : cases) {
        auto file = story::readScriptFile(c.path);
        if (!*c.why) {
            EXPECT_FALSE(file.error) << c.path << ": " << *file.error;
            EXPECT_EQ(file.text, "wait 1\n");
        } else {
            ASSERT_TRUE(file.error) << c.path;
            EXPECT_NE(file.error->find(c.why), std::string::npos) << *file.error;
        }
    }
}

}  // namespace

TEST(ScriptFile, APlayedScriptsStepsTakeThePlayStepsPlaceUnderItsName) {
    std::string dir = testsupport::scratchDir("script-play");
    std::ofstream(dir + "/story.script") << "wait 1\nplay one.script\nshot end\n";
    std::ofstream(dir + "/one.script") << "shot first\nplay two.script\n";
    std::ofstream(dir + "/two.script") << "# the last one\nwait 2\nshot last\n";
    auto r = story::loadScriptFile(dir + "/story.script");
    ASSERT_FALSE(r.error) << *r.error;
    ASSERT_EQ(r.steps.size(), 5u);
    EXPECT_EQ(r.steps[1].path, "one-first");
    EXPECT_EQ(r.steps[1].file, "one.script");
    EXPECT_EQ(r.steps[2].kind, story::StepKind::Wait);
    EXPECT_EQ(r.steps[2].file, "two.script");
    EXPECT_EQ(r.steps[2].line, 2);
    EXPECT_EQ(r.steps[3].path, "one-two-last");
    EXPECT_EQ(r.steps[4].path, "end");
    EXPECT_TRUE(r.steps[4].file.empty());
}

TEST(ScriptFile, PlayingScriptsThatCannotBePlayedIsAMistakeNamingTheFileAndLine) {
    std::string dir = testsupport::scratchDir("script-play-bad");
    std::ofstream(dir + "/self.script") << "wait 1\nplay self.script\n";
    std::ofstream(dir + "/a.script") << "play b.script\n";
    std::ofstream(dir + "/b.script") << "play a.script\n";
    std::ofstream(dir + "/missing.script") << "play nowhere.script\n";
    std::ofstream(dir + "/up.script") << "play ../up.script\n";
    std::ofstream(dir + "/broken.script") << "wait 1\nwait forever\n";
    std::ofstream(dir + "/plays-broken.script") << "play broken.script\n";
    for (int k = 0; k < 6; ++k)
        std::ofstream(dir + "/deep" + std::to_string(k) + ".script") << "play deep" << k + 1 << ".script\n";
    std::ofstream(dir + "/deep6.script") << "wait 1\n";
    struct Case {
        const char* script;
        const char* why;
    };
    const Case cases[] = {
        {"self.script", "self.script: line 2: self.script is already playing"},
        {"a.script", "b.script: line 1: a.script is already playing"},
        {"missing.script", "missing.script: line 1: cannot read the script"},
        {"up.script", "line 1: play takes the file name of a script in the same folder"},
        {"plays-broken.script", "broken.script: line 2:"},
        {"deep0.script", "more than 4 deep"},
    };
    for (const auto& c : cases) {
        auto r = story::loadScriptFile(dir + "/" + c.script);
        ASSERT_TRUE(r.error) << c.script;
        EXPECT_NE(r.error->find(c.why), std::string::npos) << c.script << ": " << *r.error;
        EXPECT_TRUE(r.steps.empty());
    }
}
