// What the story sees of the stored progress and switches, whatever the file holds: a chapter it
// has and a switch on or off. A value it had to change is stored back as it reads and told on the
// log once; nothing is stored for what was never stored.
#include "game/home/stored_prefs.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "tests/support/prefs_support.hpp"

namespace {

using engine::PrefsStore;
namespace pref = story::pref;

TEST(StoredPrefs, EveryStoredValueReadsAsOneTheStoryAllows) {
    struct Row {
        const char* key;
        std::optional<int> stored;
        int reads;  // unlockedChapter(), or soundOn() as 0 or 1
    } rows[] = {
        {"chapter", std::nullopt, 1},
        {"chapter", 1, 1},
        {"chapter", 3, 3},
        {"chapter", 5, 5},
        {"chapter", 0, 1},
        {"chapter", -5, 1},
        {"chapter", 6, 5},
        {"chapter", INT_MIN, 1},
        {"chapter", INT_MAX, 5},
        {"music", std::nullopt, 1},
        {"music", 0, 0},
        {"music", 1, 1},
        {"music", 2, 1},
        {"music", -1, 1},
        {"music", INT_MIN, 1},
        {"sfx", std::nullopt, 1},
        {"sfx", 0, 0},
        {"sfx", 7, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + (r.stored ? std::to_string(*r.stored) : "absent"));
        PrefsStore store(std::make_unique<engine::MemoryPrefsStorage>());
        if (r.stored) store.setInt(r.key, *r.stored);
        testsupport::PrefsLog log;
        auto read = [&] {
            return std::string(r.key) == pref::chapter ? pref::unlockedChapter()
                   : pref::soundOn(r.key)              ? 1
                                                       : 0;
        };
        EXPECT_EQ(read(), r.reads);
        EXPECT_EQ(store.hasKey(r.key), r.stored.has_value()) << "reading stores nothing new";
        if (r.stored) {
            EXPECT_EQ(store.getInt(r.key), r.reads) << "stored back as it reads";
        }
        const bool changed = r.stored && *r.stored != r.reads;
        ASSERT_EQ(log.lines.size(), changed ? 1u : 0u) << log.all();
        if (changed) {
            EXPECT_NE(log.lines[0].find(std::string(r.key) + " " + std::to_string(*r.stored)),
                      std::string::npos)
                << log.lines[0];
        }
        EXPECT_EQ(read(), r.reads);
        EXPECT_EQ(log.lines.size(), changed ? 1u : 0u) << "told once:" << log.all();
    }
    EXPECT_EQ(pref::allowed("volume", -12), -12) << "a key the story gives no meaning keeps its value";
}

}  // namespace
