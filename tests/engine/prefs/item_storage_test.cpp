// The store over items of a key-value store, as the web build keeps it in the browser: what is
// saved is read by the next store (a reload), a damaged item is kept aside under a key no earlier
// copy has, and a store that refuses a write or cannot be read loses nothing in silence.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/prefs/item_prefs_storage.hpp"
#include "engine/prefs/prefs_store.hpp"
#include "tests/support/prefs_support.hpp"

using engine::ItemPrefsStorage;
using engine::PrefsStore;
using testsupport::PrefsLog;

namespace {

// The items live in a state the test keeps, as a browser's storage outlives a page. While
// `refuseSets` or `cannotRead` holds a reason, that call fails with it.
struct Items {
    std::map<std::string, std::string> values;
    std::string refuseSets, cannotRead;
};

class TestItems final : public engine::ItemStore {
public:
    explicit TestItems(std::shared_ptr<Items> items) : items_(std::move(items)) {}
    std::optional<std::string> get(const std::string& key, std::string& error) override {
        error = items_->cannotRead;
        if (!error.empty()) return std::nullopt;
        auto it = items_->values.find(key);
        if (it == items_->values.end()) return std::nullopt;
        return it->second;
    }
    bool set(const std::string& key, const std::string& value, std::string& error) override {
        error = items_->refuseSets;
        if (!error.empty()) return false;
        items_->values[key] = value;
        return true;
    }

private:
    std::shared_ptr<Items> items_;
};

const std::string kKey = "story/prefs.txt";

std::unique_ptr<PrefsStore> storeOver(const std::shared_ptr<Items>& items) {
    return std::make_unique<PrefsStore>(
        std::make_unique<ItemPrefsStorage>(std::make_unique<TestItems>(items), kKey));
}

}  // namespace

TEST(ItemPrefsStorage, WhatIsSavedIsReadAfterAReloadInTheStoresOwnFormat) {
    auto items = std::make_shared<Items>();
    PrefsLog log;
    {
        auto store = storeOver(items);
        EXPECT_TRUE(store->setInt("chapter", 3));
        EXPECT_TRUE(store->setInt("music", 0));
        // A key with every byte the format escapes, and bytes beyond ASCII.
        EXPECT_TRUE(store->setInt(std::string("a=b%\n\x01\xe2\x98\x85", 10), -7));
    }
    ASSERT_EQ(items->values.size(), 1u);
    const PrefsStore::Values expected = {
        {"chapter", 3}, {"music", 0}, {std::string("a=b%\n\x01\xe2\x98\x85", 10), -7}};
    EXPECT_EQ(items->values[kKey], PrefsStore::encode(expected));
    auto reloaded = storeOver(items);
    EXPECT_EQ(reloaded->values(), expected);
    EXPECT_TRUE(reloaded->loadProblem().empty()) << reloaded->loadProblem();
    EXPECT_TRUE(log.lines.empty()) << log.all();
}

TEST(ItemPrefsStorage, ADamagedItemIsKeptAsideUnderTheFirstFreeKey) {
    auto items = std::make_shared<Items>();
    PrefsLog log;
    // An earlier copy already kept, which must survive.
    items->values[kKey + ".damaged-1"] = "an earlier copy";
    const std::string damaged = "story-prefs 1\nchapter=4\nmusic=loud\n";
    items->values[kKey] = damaged;
    auto store = storeOver(items);
    EXPECT_EQ(store->getInt("chapter"), 4);
    EXPECT_FALSE(store->hasKey("music"));
    EXPECT_EQ(items->values[kKey + ".damaged-1"], "an earlier copy");
    EXPECT_EQ(items->values[kKey + ".damaged-2"], damaged);
    EXPECT_EQ(items->values[kKey], PrefsStore::encode({{"chapter", 4}}));
    EXPECT_EQ(log.count(kKey + ".damaged-2"), 1u) << log.all();
}

TEST(ItemPrefsStorage, ARefusedWriteKeepsTheOldItemAndIsToldAndTriedAgain) {
    auto items = std::make_shared<Items>();
    PrefsLog log;
    auto store = storeOver(items);
    ASSERT_TRUE(store->setInt("chapter", 2));
    const std::string before = items->values[kKey];

    items->refuseSets = "the quota is full";
    EXPECT_FALSE(store->setInt("chapter", 3));
    EXPECT_FALSE(store->saved());
    EXPECT_NE(store->saveProblem().find("the quota is full"), std::string::npos) << store->saveProblem();
    EXPECT_EQ(items->values[kKey], before);
    EXPECT_EQ(store->getInt("chapter"), 3);  // for the rest of the run

    items->refuseSets.clear();
    EXPECT_TRUE(store->setInt("sfx", 0));
    EXPECT_TRUE(store->saved());
    EXPECT_EQ(items->values[kKey], PrefsStore::encode({{"chapter", 3}, {"sfx", 0}}));
    EXPECT_EQ(log.count("the quota is full"), 1u) << log.all();
}

TEST(ItemPrefsStorage, StorageThatCannotBeReadIsNeverWrittenOver) {
    auto items = std::make_shared<Items>();
    PrefsLog log;
    items->values[kKey] = PrefsStore::encode({{"chapter", 5}});
    items->cannotRead = "the browser keeps no storage for this page";
    auto store = storeOver(items);
    EXPECT_EQ(store->getInt("chapter", 1), 1);
    EXPECT_NE(store->loadProblem().find("keeps no storage"), std::string::npos) << store->loadProblem();
    // Whatever is there may still be the reader's: until it can be kept aside nothing replaces it.
    EXPECT_FALSE(store->setInt("chapter", 2));
    EXPECT_EQ(items->values[kKey], PrefsStore::encode({{"chapter", 5}}));
    EXPECT_EQ(items->values.size(), 1u);
}

TEST(ItemPrefsStorage, AnItemTooBigToBeOursReadsAsUnreadable) {
    auto items = std::make_shared<Items>();
    items->values[kKey] = std::string(engine::FilePrefsStorage::maxSize + 1, 'x');
    ItemPrefsStorage storage(std::make_unique<TestItems>(items), kKey);
    EXPECT_FALSE(storage.read());
    EXPECT_NE(storage.problem().find("too big"), std::string::npos) << storage.problem();
}
