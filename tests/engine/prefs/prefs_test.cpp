// The preferences store on real files: values survive a new store, and no damaged,
// unreadable or half-written file ever costs the values of the last good write.
#include "engine/prefs/prefs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::FilePrefsStorage;
using engine::PrefsStore;
using engine::WriteStep;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Closes a store body the way the writer does, so a test can make files that are
// intact but hold something the writer never writes.
std::string sealed(std::string text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(h));
    return text + "end " + sum + "\n";
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder = fs::path(STORY_BINARY_DIR) / "test-data" / "prefs" / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path file() const { return folder / PrefsStore::fileName; }
    fs::path temporary() const { return folder / (std::string(PrefsStore::fileName) + ".tmp"); }

    fs::path folder;
};

TEST_F(PrefsTest, MissingKeysReadAsTheirDefaultAndReadingWritesNothing) {
    PrefsStore store(folder.string());
    EXPECT_EQ(store.getInt("chapter"), 0);
    EXPECT_EQ(store.getInt("chapter", 7), 7);
    EXPECT_EQ(store.getInt("chapter", -3), -3);
    EXPECT_FALSE(store.hasKey("chapter"));
    EXPECT_TRUE(store.loadProblem().empty()) << "no file yet is not damage";
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(PrefsTest, ValuesSurviveANewStoreWhateverTheKey) {
    const std::vector<std::pair<std::string, int>> entries = {
        {"chapter", 3},    {"volume", -12},      {"max", INT_MAX},    {"min", INT_MIN},
        {"", 1},           {"a=b", 2},           {"100%", 3},         {"%41", 4},
        {"two\nlines", 5}, {"tab\there", 6},     {" spaced key ", 7}, {"gr\xc3\xbc\xc3\x9f", 8},
        {"end 0000", 9},   {"story-prefs 1", 10}};
    {
        PrefsStore store(folder.string());
        for (auto& [key, value] : entries) EXPECT_TRUE(store.setInt(key, value)) << store.saveProblem();
        EXPECT_TRUE(store.setInt("chapter", 4)) << "overwriting";
        EXPECT_EQ(store.getInt("chapter"), 4);
    }
    PrefsStore again(folder.string());
    EXPECT_TRUE(again.loadProblem().empty()) << again.loadProblem();
    EXPECT_EQ(again.values().size(), entries.size());
    for (auto& [key, value] : entries) {
        EXPECT_TRUE(again.hasKey(key)) << key;
        EXPECT_EQ(again.getInt(key, 99), key == "chapter" ? 4 : value) << key;
    }
    std::string text = readFile(file());
    EXPECT_EQ(text.rfind("story-prefs 1\n", 0), 0u) << text;
    EXPECT_NE(text.find("\na%3Db=2\n"), std::string::npos) << "keys stay readable: " << text;
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(PrefsTest, DeleteAllEmptiesTheStoreForGood) {
    {
        PrefsStore store(folder.string());
        store.setInt("chapter", 2);
        store.setInt("music", 1);
        EXPECT_TRUE(store.deleteAll());
        EXPECT_FALSE(store.hasKey("chapter"));
        EXPECT_EQ(store.getInt("music", -1), -1);
    }
    PrefsStore again(folder.string());
    EXPECT_TRUE(again.values().empty());
    EXPECT_TRUE(again.loadProblem().empty()) << "an emptied store is not a damaged one";
    EXPECT_TRUE(again.setInt("chapter", 1));
    EXPECT_EQ(PrefsStore(folder.string()).getInt("chapter"), 1);
}

TEST_F(PrefsTest, MissingFoldersAreMadeOnTheFirstWrite) {
    fs::path nested = folder / "a" / "b" / "c";
    {
        PrefsStore store(nested.string());
        EXPECT_TRUE(store.loadProblem().empty());
        EXPECT_FALSE(fs::exists(nested)) << "reading makes nothing";
        EXPECT_TRUE(store.setInt("chapter", 5)) << store.saveProblem();
    }
    EXPECT_TRUE(fs::is_regular_file(nested / PrefsStore::fileName));
    EXPECT_EQ(PrefsStore(nested.string()).getInt("chapter"), 5);

    // A file where a folder should be: the write fails and says so, the value is kept.
    writeFile(folder / "plain", "x");
    PrefsStore blocked((folder / "plain" / "sub").string());
    EXPECT_FALSE(blocked.setInt("chapter", 6));
    EXPECT_NE(blocked.saveProblem().find("folder"), std::string::npos) << blocked.saveProblem();
    EXPECT_EQ(blocked.getInt("chapter"), 6);
}

// Every way the file can be unusable at start: the store starts empty, says why, and the
// next write replaces the damage.
TEST_F(PrefsTest, AnUnusableFileReadsAsEmptyAndIsReplaced) {
    const std::string good = PrefsStore::encode({{"chapter", 3}, {"music", 1}});
    std::string garbage;
    for (int i = 0; i < 300; ++i) garbage += static_cast<char>((i * 151 + 7) % 256);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last newline lost", good.substr(0, good.size() - 1)},
        {"trailer lost", good.substr(0, good.find("end "))},
        {"garbage bytes", garbage},
        {"nul bytes", std::string(64, '\0')},
        {"other header", "story-prefs 2\n" + good.substr(good.find('\n') + 1)},
        {"one byte flipped", std::string(good).replace(good.find("=3"), 2, "=4")},
        {"header only", "story-prefs 1\n"},
        {"line without =", sealed("story-prefs 1\nchapter 3\n")},
        {"value not a number", sealed("story-prefs 1\nchapter=three\n")},
        {"value out of range", sealed("story-prefs 1\nchapter=2147483648\n")},
        {"value with a space", sealed("story-prefs 1\nchapter= 3\n")},
        {"repeated key", sealed("story-prefs 1\nchapter=3\nchapter=4\n")},
        {"raw control byte in key", sealed("story-prefs 1\nch\tapter=3\n")},
        {"bad escape", sealed("story-prefs 1\nch%4=3\n")},
        {"escape of a plain byte", sealed("story-prefs 1\n%41=3\n")},
        {"windows line ends", sealed("story-prefs 1\r\nchapter=3\r\n")},
        {"too big", std::string(FilePrefsStorage::maxSize + 1, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(), c.bytes);
        {
            PrefsStore store(folder.string());
            EXPECT_FALSE(store.loadProblem().empty());
            EXPECT_TRUE(store.values().empty());
            EXPECT_EQ(store.getInt("chapter", -1), -1);
            EXPECT_TRUE(store.setInt("music", 2)) << store.saveProblem();
        }
        PrefsStore again(folder.string());
        EXPECT_TRUE(again.loadProblem().empty()) << again.loadProblem();
        EXPECT_EQ(again.values(), (PrefsStore::Values{{"music", 2}}));
    }
}

TEST_F(PrefsTest, NoCutOfAGoodFileIsEverHalfRead) {
    const std::string good = PrefsStore::encode({{"a", 1}, {"b", -20}, {"chapter", 300}});
    ASSERT_EQ(PrefsStore::decode(good), (PrefsStore::Values{{"a", 1}, {"b", -20}, {"chapter", 300}}));
    for (size_t n = 1; n < good.size(); ++n) {
        std::string why;
        EXPECT_FALSE(PrefsStore::decode(good.substr(0, n), &why)) << "cut at " << n;
        EXPECT_FALSE(why.empty());
    }
}

// Things that are not a readable file stand where the store should be.
TEST_F(PrefsTest, AnUnreadableStoreNeverStopsTheStory) {
    // A folder in the file's place: nothing reads, no write can replace it.
    fs::create_directory(file());
    {
        PrefsStore store(folder.string());
        EXPECT_FALSE(store.loadProblem().empty());
        EXPECT_EQ(store.getInt("chapter", 1), 1);
        EXPECT_FALSE(store.setInt("chapter", 2));
        EXPECT_FALSE(store.saveProblem().empty());
        EXPECT_EQ(store.getInt("chapter"), 2) << "the value still holds for this run";
        EXPECT_FALSE(fs::exists(temporary())) << "a failed write cleans up";
    }
    fs::remove(file());

    // A pipe: opening it must not wait for a writer.
    ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
    PrefsStore store(folder.string());
    EXPECT_FALSE(store.loadProblem().empty());
    EXPECT_TRUE(store.values().empty());
}

TEST_F(PrefsTest, AStaleTemporaryFromACrashIsIgnoredAndReplaced) {
    PrefsStore(folder.string()).setInt("chapter", 3);
    const std::string good = readFile(file());
    writeFile(temporary(), good.substr(0, good.size() / 2));
    {
        PrefsStore store(folder.string());
        EXPECT_TRUE(store.loadProblem().empty());
        EXPECT_EQ(store.getInt("chapter"), 3);
        EXPECT_TRUE(store.setInt("music", 1)) << store.saveProblem();
    }
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 3}, {"music", 1}}));
}

// A write that breaks at any step leaves the last good store readable, and the next
// write that works saves what the broken one could not.
TEST_F(PrefsTest, AWriteThatFailsPartWayKeepsTheOldValues) {
    for (WriteStep step : {WriteStep::CreateFolder, WriteStep::OpenTemporary, WriteStep::WriteTemporary,
                           WriteStep::Flush, WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        fs::remove(file());
        PrefsStore(folder.string()).setInt("chapter", 1);

        auto storage = std::make_unique<FilePrefsStorage>(file().string());
        FilePrefsStorage& files = *storage;
        PrefsStore store(std::move(storage));
        files.failWritesAt(step);
        EXPECT_FALSE(store.deleteAll());
        EXPECT_FALSE(store.setInt("chapter", 5));
        EXPECT_FALSE(store.saveProblem().empty());
        EXPECT_EQ(store.getInt("chapter"), 5);
        EXPECT_FALSE(fs::exists(temporary()));
        EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 1}}));

        files.failWritesAt(WriteStep::None);
        EXPECT_TRUE(store.setInt("chapter", 5)) << store.saveProblem();
        EXPECT_TRUE(store.saveProblem().empty());
        EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 5}}))
            << "setting the value it already holds still saves an unsaved store";
    }
}

TEST_F(PrefsTest, CurrentIsTheNewestStoreStillAlive) {
    auto first = std::make_unique<PrefsStore>(std::make_unique<engine::MemoryPrefsStorage>());
    auto second = std::make_unique<PrefsStore>(std::make_unique<engine::MemoryPrefsStorage>());
    EXPECT_EQ(&PrefsStore::current(), second.get());
    first.reset();
    EXPECT_EQ(&PrefsStore::current(), second.get()) << "stores may end in any order";
    second.reset();

    // With none made, story code still gets a working store that writes no file.
    PrefsStore& fallback = PrefsStore::current();
    EXPECT_TRUE(fallback.setInt("chapter", 2));
    EXPECT_EQ(PrefsStore::current().getInt("chapter"), 2);
    PrefsStore real(folder.string());
    EXPECT_EQ(&PrefsStore::current(), &real);
    EXPECT_FALSE(real.hasKey("chapter"));
}

TEST(DefaultDataFolder, FollowsTheUsersDataHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";

    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("HOME", "/home/reader", 1);
    EXPECT_EQ(engine::defaultDataFolder("story"), "/data/home/story");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(engine::defaultDataFolder("story"), "/home/reader/.local/share/story");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::defaultDataFolder("story"), "/home/reader/.local/share/story");

    savedXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
