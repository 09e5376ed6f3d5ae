// A folder of the build tree that belongs to the running test case alone. ctest runs the cases
// of one program as separate processes in parallel, so cases that write files must not share one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

/// STORY_BINARY_DIR/tests/scratch/<area>/<suite>.<case>, emptied and made anew.
inline std::string scratchDir(const std::string& area) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '_';
    std::string dir = std::string(STORY_BINARY_DIR) + "/tests/scratch/" + area + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testsupport
