// The maker's pages: only https addresses from links.json count, and the story's own file has one
// for every button of the home screen.
#include "game/home/links.hpp"

#include <gtest/gtest.h>

#include "engine/core/assets.hpp"
#include "engine/core/open_url.hpp"

namespace {

TEST(MakerPages, OnlyHttpsEntriesOfTheLinksFileCount) {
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
    for (const Row& r : rows) EXPECT_EQ(story::makerPage(r.service), r.address) << r.service;
    EXPECT_FALSE(story::openMakerPage("Facebook")) << "nothing is opened for a refused entry";

    engine::Assets::setRoot(std::string(STORY_SOURCE_DIR) + "/tests/fixtures/no-such-folder");
    EXPECT_EQ(story::makerPage("Tumblr"), "") << "a missing file opens nothing";
}

TEST(MakerPages, TheStoryHasAnOpenableAddressForEveryButton) {
    engine::Assets::setRoot(std::string(STORY_SOURCE_DIR) + "/assets");
    for (const char* service : {"Tumblr", "Facebook", "Twitter"})
        EXPECT_TRUE(engine::isOpenableUrl(story::makerPage(service))) << service;
}

}  // namespace
