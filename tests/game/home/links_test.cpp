// The maker's pages: only https addresses from links.json count, the story's own file has one
// for every button of the home screen, and the check of the file names each way it can be wrong.
#include "game/home/links.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/assets.hpp"
#include "engine/core/open_url.hpp"

namespace {

TEST(MakerPages, OnlyHttpsEntriesOfTheLinksFileCount) {
    // The asset root is shared by the whole program and nothing here puts it back, so a test that
    // reads through it has to set its own root first.
    engine::Assets::setRoot(std::string(STORY_SOURCE_DIR) + "/tests/fixtures/home");
    struct Row {
        const char* service;
        const char* address;
    } rows[] = {
        {"Tumblr", "https://maker.example/tumblr"},
        {"Facebook", ""},  // http
        {"Twitter", ""},   // not text
        {"Mastodon", ""},  // not there
    };
    // An empty address in a row stands for a refused or absent entry, since makerPage answers both
    // with an empty string.
    for (const Row& r : rows) EXPECT_EQ(story::makerPage(r.service), r.address) << r.service;
    EXPECT_FALSE(story::openMakerPage("Facebook")) << "nothing is opened for a refused entry";

    // Tumblr had an address under the previous root, so this also requires the answer to follow
    // the root set now, not a result kept from the earlier calls.
    engine::Assets::setRoot(std::string(STORY_SOURCE_DIR) + "/tests/fixtures/no-such-folder");
    EXPECT_EQ(story::makerPage("Tumblr"), "") << "a missing file opens nothing";
}

TEST(MakerPages, TheStoryHasAnOpenableAddressForEveryButton) {
    engine::Assets::setRoot(std::string(STORY_SOURCE_DIR) + "/assets");
    for (const char* service : {"Tumblr", "Facebook", "Twitter"})
        EXPECT_TRUE(engine::isOpenableUrl(story::makerPage(service))) << service;
}

// Every row holds exactly one fault, which is what lets the loop ask for a single problem each
// time. An empty path means the file as a whole, otherwise it is the key with a slash before it.
TEST(MakerPages, TheCheckOfTheLinksFileNamesWhatIsWrongWhere) {
    struct Row {
        const char* text;  // the file; null: there is none
        const char* path;  // where the problem is
        const char* problem;
    } rows[] = {
        {nullptr, "", "no links file"},
        {"{\"Tumblr\": ", "", "parse error"},
        {"[\"https://maker.example/\"]", "", "expected an object of addresses by service"},
        {R"({"Tumblr": "https://a.example/t", "Twitter": "https://a.example/w"})", "",
         "no address for Facebook"},
        {R"({"Tumblr": "https://a.example/t", "Facebook": "https://a.example/f", "Twitter": "https://a.example/w",
             "Tumbler": "https://a.example/typo"})",
         "/Tumbler", "no button opens this service"},
        {R"({"Tumblr": 7, "Facebook": "https://a.example/f", "Twitter": "https://a.example/w"})", "/Tumblr",
         "expected an address, got 7"},
        {R"({"Tumblr": "http://a.example/", "Facebook": "https://a.example/f", "Twitter": "https://a.example/w"})",
         "/Tumblr", "would not be opened: not an https:// address"},
        {R"({"Tumblr": "https://a.example/t", "Facebook": "https://a.example\u202e/f", "Twitter": "https://a.example/w"})",
         "/Facebook",
         "\"https://a.example\\xe2\\x80\\xae/f\" would not be opened: a character outside printable ASCII"},
    };
    const std::string file = std::string(STORY_BINARY_DIR) + "/tests/links-check/links.json";
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text ? r.text : "(no file)");
        // The rows share one file name, so the last row's text must go first, and the null row
        // then finds no file. Removing a file that isn't there is no error.
        std::filesystem::remove(file);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the check reads it.
        if (r.text) std::ofstream(file) << r.text;
        std::vector<engine::LoadError> problems;
        story::checkLinksFile(file, problems);
        // This must stop the test on failure, because the lines below index the first problem.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].file, file);
        EXPECT_EQ(problems[0].path, r.path);
        EXPECT_NE(problems[0].message.find(r.problem), std::string::npos) << problems[0].message;
    }
    std::vector<engine::LoadError> none;
    story::checkLinksFile(std::string(STORY_SOURCE_DIR) + "/assets/links.json", none);
    // The streamed text is evaluated only when the expectation fails, so an empty list is never
    // indexed.
    EXPECT_TRUE(none.empty()) << none[0].text();
}

}  // namespace
