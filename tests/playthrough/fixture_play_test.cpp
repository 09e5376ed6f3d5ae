// Plays the fixture scripts through the same runner as `story --headless`, in-process, with
// the fixture component registered beside the engine's types.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/story_app.hpp"
#include "tests/playthrough/fixture_types.hpp"
#include "tests/support/scratch_dir.hpp"

namespace {

std::string fixture(const std::string& rel) {
    return std::string(STORY_SOURCE_DIR) + "/tests/fixtures/" + rel;
}

// Turns a scene folder under tests/fixtures into headless options, with the preferences kept in a
// scratch directory rather than among the fixtures.
story::Options headlessOptions(const std::string& assets) {
    story::Options o;
    o.headless = true;
    o.assetsDir = fixture(assets);
    o.dataDir = testsupport::scratchDir("playthrough") + "/prefs";
    return o;
}

TEST(FixturePlay, ButtonHookAndRoutinePlayAsScripted) {
    // The registration function goes in at construction, ahead of loadStartScene, because the
    // fixture scene uses a component type the engine itself does not have.
    story::StoryApp app(headlessOptions("playthrough"), fixtures::registerFixtureTypes);
    ASSERT_TRUE(app.loadStartScene());
    EXPECT_EQ(app.runScript(fixture("playthrough/fixture.script")), 0);
}

TEST(FixturePlay, FailedExpectationFailsTheRun) {
    story::StoryApp app(headlessOptions("playthrough"), fixtures::registerFixtureTypes);
    ASSERT_TRUE(app.loadStartScene());
    auto script = std::filesystem::path(testsupport::scratchDir("playthrough-scripts")) / "failing.script";
    {
        std::FILE* f = std::fopen(script.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("expect text Canvas/answer \"something else\"\n", f);
        // Closing flushes the line to disk before runScript opens the file by its path.
        std::fclose(f);
    }
    // 1 means an expectation did not hold; a script that cannot be read or understood makes the
    // program exit with 2.
    EXPECT_EQ(app.runScript(script.string()), 1);
}

}  // namespace
