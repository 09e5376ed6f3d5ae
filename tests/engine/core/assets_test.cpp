// The overlay folder: its files stand in for the assets' own, and everything else still comes
// from the assets folder.
#include "engine/core/assets.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scratch_dir.hpp"

using engine::Assets;

TEST(Assets, OverlayFilesStandInAndTheRestComesFromTheAssets) {
    std::string dir = testsupport::scratchDir("core");
    std::filesystem::create_directories(dir + "/assets/scenes");
    std::filesystem::create_directories(dir + "/overlay/scenes");
    std::ofstream(dir + "/assets/scenes/a.json") << "{}";
    std::ofstream(dir + "/assets/scenes/b.json") << "{}";
    std::ofstream(dir + "/overlay/scenes/b.json") << "{}";

    Assets::setRoot(dir + "/assets");
    Assets::setOverlay(dir + "/overlay");
    EXPECT_EQ(Assets::path("scenes/a.json"), dir + "/assets/scenes/a.json");
    EXPECT_EQ(Assets::path("scenes/b.json"), dir + "/overlay/scenes/b.json");
    // A folder of the same name in the overlay is no file: the assets' path is kept.
    EXPECT_EQ(Assets::path("scenes"), dir + "/assets/scenes");

    Assets::setOverlay("");
    EXPECT_EQ(Assets::path("scenes/b.json"), dir + "/assets/scenes/b.json");
}
