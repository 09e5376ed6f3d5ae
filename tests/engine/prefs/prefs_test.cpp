// The preferences store on real files: values survive a new store; a damaged file is read for
// what it still holds and kept aside before anything is written over it; a save that fails is
// told, keeps the values for the run and is tried again; a kill mid-write never damages the file.
#include "engine/prefs/prefs.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/prefs_support.hpp"

namespace fs = std::filesystem;
using engine::FilePrefsStorage;
using engine::PrefsStore;
using engine::WriteStep;
using testsupport::FlakyStorage;
using testsupport::PrefsLog;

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
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }

    fs::path file() const { return folder / PrefsStore::fileName; }
    fs::path temporary() const { return folder / (std::string(PrefsStore::fileName) + ".tmp"); }
    fs::path keptAside(int n) const { return FilePrefsStorage(file().string()).keptAsidePath(n); }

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

// A file cut anywhere is never read as sound, and what is read from it is only ever whole
// lines: never a number that lost its last digits.
TEST_F(PrefsTest, NoCutOfAGoodFileIsEverHalfRead) {
    const PrefsStore::Values all = {{"a", 1}, {"b", -20}, {"chapter", 300}};
    const std::string good = PrefsStore::encode(all);
    ASSERT_EQ(PrefsStore::decode(good), all);
    for (size_t n = 1; n < good.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        std::string why;
        EXPECT_FALSE(PrefsStore::decode(good.substr(0, n), &why));
        EXPECT_FALSE(why.empty());
        for (auto& [key, value] : PrefsStore::salvage(good.substr(0, n))) {
            ASSERT_TRUE(all.count(key)) << key;
            EXPECT_EQ(value, all.at(key)) << key;
        }
    }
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
        EXPECT_FALSE(store.saved());
        EXPECT_FALSE(store.saveProblem().empty());
        EXPECT_EQ(store.getInt("chapter"), 5);
        EXPECT_FALSE(fs::exists(temporary()));
        EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 1}}));

        files.failWritesAt(WriteStep::None);
        EXPECT_TRUE(store.setInt("chapter", 5)) << store.saveProblem();
        EXPECT_TRUE(store.saved());
        EXPECT_TRUE(store.saveProblem().empty());
        EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 5}}))
            << "setting the value it already holds still saves an unsaved store";
    }
}

// Every kind of damage: what can still be read is kept and written in the file's place, and the
// damaged file is kept beside it under a name no earlier copy has, whether the file system
// gives it a second name or it is copied.
TEST_F(PrefsTest, ADamagedFileIsKeptAsideAndWhatItStillHoldsIsKept) {
    using Values = PrefsStore::Values;
    const Values all = {{"chapter", 3}, {"music", 0}, {"sfx", 1}};
    const std::string good = PrefsStore::encode(all);
    std::string crlf, badSum = good, otherVersion = good, garbage;
    for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    otherVersion.replace(0, std::string("story-prefs 1").size(), "story-prefs 2");
    for (int i = 0; i < 300; ++i) garbage += static_cast<char>((i * 151 + 7) % 256);
    const std::string withVolume = PrefsStore::encode({{"chapter", 3}, {"volume", -12}});
    struct Case {
        const char* name;
        std::string bytes;
        Values kept;
        const char* found;  // what the log line says of it
    };
    const std::vector<Case> cases = {
        {"trailing blank line", good + "\n", all, "kept chapter=3, music=0 and sfx=1"},
        {"CRLF line ends", crlf, all, "kept chapter=3, music=0 and sfx=1"},
        {"blank lines between entries",
         sealed("story-prefs 1\nchapter=3\n\n\nmusic=0\n"),
         {{"chapter", 3}, {"music", 0}},
         "kept chapter=3 and music=0"},
        {"repeated key",
         sealed("story-prefs 1\nchapter=2\nmusic=0\nchapter=4\n"),
         {{"chapter", 4}, {"music", 0}},
         "repeated, the last value kept: chapter"},
        {"garbage among good lines",
         sealed("story-prefs 1\nchapter=3\n\x01\x7f junk\nmusic=loud\nsfx=1\n"),
         {{"chapter", 3}, {"sfx", 1}},
         "left out lines 3 and 4"},
        {"lines that do not parse",
         sealed("story-prefs 1\nchapter=2147483648\nch%4=3\n%41=2\nmusic=0\n"),
         {{"music", 0}},
         "left out lines 2, 3 and 4"},
        {"spaces around a value", sealed("story-prefs 1\nchapter= 3 \n"), {{"chapter", 3}}, "kept chapter=3"},
        {"bad checksum", badSum, all, "its checksum does not match"},
        {"closing line lost", good.substr(0, good.find("end ")), all, "its closing line is missing"},
        {"cut inside a line",
         good.substr(0, good.find("music=") + 3),
         {{"chapter", 3}},
         "left out its last line, which was cut short"},
        {"cut inside a number",
         withVolume.substr(0, withVolume.find("=-12") + 3),
         {{"chapter", 3}},
         "left out its last line, which was cut short"},
        {"another version's header", otherVersion, all, "left out line 1"},
        {"empty", "", {}, "it is empty"},
        {"binary junk", garbage, {}, "nothing in it could be read"},
        {"nul bytes", std::string(64, '\0'), {}, "nothing in it could be read"},
    };
    for (bool copy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (copy ? ", copied" : ", linked"));
            writeFile(file(), c.bytes);
            writeFile(keptAside(1), "an earlier copy");
            {
                PrefsLog log;
                auto storage = std::make_unique<FilePrefsStorage>(file().string());
                storage->copyWhenKeepingAside(copy);
                PrefsStore store(std::move(storage));
                EXPECT_EQ(store.values(), c.kept);
                EXPECT_FALSE(store.loadProblem().empty());
                EXPECT_TRUE(store.saved()) << store.saveProblem();
                ASSERT_EQ(log.lines.size(), 1u) << log.all();
                EXPECT_NE(log.lines[0].find(c.found), std::string::npos) << log.lines[0];
                EXPECT_NE(log.lines[0].find("kept as " + keptAside(2).string()), std::string::npos)
                    << log.lines[0];
            }
            EXPECT_EQ(readFile(keptAside(2)), c.bytes);
            EXPECT_EQ(readFile(keptAside(1)), "an earlier copy") << "an earlier copy is never written over";
            EXPECT_EQ(PrefsStore::decode(readFile(file())), c.kept)
                << "what was read is written in its place";

            PrefsLog log;
            PrefsStore again(folder.string());
            EXPECT_TRUE(again.loadProblem().empty()) << again.loadProblem();
            EXPECT_TRUE(log.lines.empty()) << log.all();
            EXPECT_FALSE(fs::exists(keptAside(3))) << "a mended file is not kept aside again";
            fs::remove(keptAside(1));
            fs::remove(keptAside(2));
        }
    }
}

// A file too big to be ours cannot be read at all: the store starts empty, writes nothing at the
// start, and keeps the file aside before its first write.
TEST_F(PrefsTest, AFileThatCannotBeReadIsKeptAsideBeforeTheFirstWrite) {
    const std::string big(FilePrefsStorage::maxSize + 1, 'x');
    writeFile(file(), big);
    PrefsLog log;
    {
        PrefsStore store(folder.string());
        EXPECT_TRUE(store.values().empty());
        EXPECT_NE(store.loadProblem().find("too big"), std::string::npos) << store.loadProblem();
        EXPECT_EQ(log.count("too big"), 1u) << log.all();
        EXPECT_FALSE(fs::exists(keptAside(1))) << "reading writes nothing";
        EXPECT_TRUE(store.setInt("music", 0)) << store.saveProblem();
    }
    EXPECT_EQ(log.count("kept as " + keptAside(1).string()), 1u) << log.all();
    EXPECT_EQ(fs::file_size(keptAside(1)), big.size());
    EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"music", 0}}));
}

// Where the damaged store cannot be kept aside, nothing is written over it, whatever the reader
// changes; the values hold for the run, and the first save once it can be kept writes them all.
TEST_F(PrefsTest, ADamagedStoreThatCannotBeKeptAsideIsNeverWrittenOver) {
    auto state = std::make_shared<FlakyStorage::State>();
    const std::string damaged = PrefsStore::encode({{"chapter", 4}}) + "\n";
    state->bytes = damaged;
    state->failKeepAside = "no room for a copy";
    PrefsLog log;
    PrefsStore store(std::make_unique<FlakyStorage>(state));
    EXPECT_EQ(store.getInt("chapter"), 4) << "what could be read holds for the run";
    EXPECT_FALSE(store.saved());
    EXPECT_NE(store.saveProblem().find("no room for a copy"), std::string::npos) << store.saveProblem();
    ASSERT_EQ(log.lines.size(), 1u) << log.all();
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("no room for a copy"), std::string::npos) << log.lines[0];

    EXPECT_FALSE(store.setInt("music", 0));
    EXPECT_FALSE(store.deleteAll());
    EXPECT_FALSE(store.setInt("chapter", 5));
    EXPECT_EQ(state->writes, 0) << "nothing is written over a store that is not kept";
    EXPECT_EQ(state->bytes, damaged);
    EXPECT_EQ(log.lines.size(), 1u) << "the same reason is told once:" << log.all();

    state->failKeepAside.clear();
    EXPECT_TRUE(store.setInt("music", 0)) << store.saveProblem();
    EXPECT_TRUE(store.saved());
    EXPECT_EQ(state->keptAside, std::vector<std::string>{damaged});
    EXPECT_EQ(PrefsStore::decode(*state->bytes), (PrefsStore::Values{{"chapter", 5}, {"music", 0}}));
    EXPECT_EQ(log.count("saved again"), 1u) << log.all();
}

// A save that fails, through any storage: told on the log once a reason, the values kept for the
// run, and every later change, and the store's end, tries again.
TEST_F(PrefsTest, AFailedSaveIsToldKeptAndTriedAgain) {
    using Values = PrefsStore::Values;
    auto state = std::make_shared<FlakyStorage::State>();
    PrefsLog log;
    {
        PrefsStore store(std::make_unique<FlakyStorage>(state));
        EXPECT_TRUE(store.setInt("chapter", 2));
        state->failWrites = "no space left on device";
        EXPECT_FALSE(store.setInt("chapter", 3));
        EXPECT_FALSE(store.saved());
        EXPECT_EQ(store.saveProblem(), "no space left on device");
        EXPECT_EQ(store.getInt("chapter"), 3) << "the run goes on with the value";
        EXPECT_FALSE(store.setInt("music", 0));
        EXPECT_EQ(log.count("not saved: no space left on device"), 1u) << log.all();

        state->failWrites = "input/output error";
        const int writes = state->writes;
        EXPECT_FALSE(store.setInt("music", 0)) << "an unsaved store saves again for a value it holds";
        EXPECT_EQ(state->writes, writes + 1);
        EXPECT_EQ(log.count("not saved: input/output error"), 1u) << "a new reason is told:" << log.all();
        EXPECT_EQ(PrefsStore::decode(*state->bytes), (Values{{"chapter", 2}}));

        state->failWrites.clear();
        EXPECT_TRUE(store.setInt("sfx", 1));
        EXPECT_TRUE(store.saved());
        EXPECT_TRUE(store.saveProblem().empty());
        EXPECT_EQ(PrefsStore::decode(*state->bytes), (Values{{"chapter", 3}, {"music", 0}, {"sfx", 1}}));
        EXPECT_EQ(log.count("saved again"), 1u) << log.all();

        state->failWrites = "no space left on device";
        EXPECT_FALSE(store.setInt("chapter", 4));
        EXPECT_EQ(log.count("not saved: no space left on device"), 2u) << "told again after a save worked";
        state->failWrites.clear();
    }
    EXPECT_EQ(PrefsStore::decode(*state->bytes), (Values{{"chapter", 4}, {"music", 0}, {"sfx", 1}}))
        << "the store's end saves what was not saved";
}

// A folder the reader may not write in: each save fails and says so, nothing is kept aside or
// written, and once the folder may be written the next change saves everything. A damaged file
// there stays as it is until it can be kept aside.
TEST_F(PrefsTest, AReadOnlyFolderIsToldAndTriedAgain) {
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec;
    PrefsStore(folder.string()).setInt("chapter", 2);
    fs::permissions(folder, readOnly);
    if (access(folder.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write in a read-only folder";
    {
        PrefsLog log;
        PrefsStore store(folder.string());
        EXPECT_FALSE(store.setInt("chapter", 3));
        EXPECT_FALSE(store.saved());
        EXPECT_NE(store.saveProblem().find("Permission denied"), std::string::npos) << store.saveProblem();
        EXPECT_EQ(log.count("not saved"), 1u) << log.all();
        EXPECT_EQ(PrefsStore(folder.string()).getInt("chapter"), 2);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_TRUE(store.setInt("music", 0)) << store.saveProblem();
    }
    EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 3}, {"music", 0}}));

    const std::string damaged = PrefsStore::encode({{"chapter", 4}}) + "\n";
    writeFile(file(), damaged);
    fs::permissions(folder, readOnly);
    {
        PrefsLog log;
        PrefsStore store(folder.string());
        EXPECT_EQ(store.getInt("chapter"), 4);
        EXPECT_FALSE(store.saved());
        EXPECT_EQ(log.count("could not be kept aside"), 1u) << log.all();
        EXPECT_FALSE(store.setInt("chapter", 5));
        EXPECT_EQ(readFile(file()), damaged);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_TRUE(store.setInt("music", 1)) << store.saveProblem();
    }
    EXPECT_EQ(readFile(keptAside(1)), damaged);
    EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 5}, {"music", 1}}));
}

// Things that are not a file stand where the store should be. A folder is nothing of ours to keep
// aside: it stays, every save fails and says so, and the first save once it is gone writes all.
TEST_F(PrefsTest, SomethingThatIsNoFileInTheStoresPlaceIsToldAndTriedAgain) {
    fs::create_directory(file());
    PrefsLog log;
    {
        PrefsStore store(folder.string());
        EXPECT_FALSE(store.loadProblem().empty());
        EXPECT_EQ(log.count("not a file"), 1u) << log.all();
        EXPECT_EQ(store.getInt("chapter", 1), 1);
        EXPECT_FALSE(store.setInt("chapter", 2));
        EXPECT_FALSE(store.setInt("music", 0));
        EXPECT_FALSE(store.saved());
        EXPECT_NE(store.saveProblem().find(file().string()), std::string::npos) << store.saveProblem();
        EXPECT_EQ(log.count("not saved"), 1u) << log.all();
        EXPECT_EQ(store.getInt("chapter"), 2) << "the value still holds for this run";
        EXPECT_TRUE(fs::is_directory(file()));
        EXPECT_FALSE(fs::exists(keptAside(1)));
        EXPECT_FALSE(fs::exists(temporary())) << "a failed write cleans up";
        fs::remove(file());
        EXPECT_TRUE(store.setInt("sfx", 1)) << store.saveProblem();
    }
    EXPECT_EQ(PrefsStore(folder.string()).values(),
              (PrefsStore::Values{{"chapter", 2}, {"music", 0}, {"sfx", 1}}));
    fs::remove(file());

    // A pipe: opening it must not wait for a writer, and a write replaces it.
    ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
    {
        PrefsStore store(folder.string());
        EXPECT_FALSE(store.loadProblem().empty());
        EXPECT_TRUE(store.values().empty());
        EXPECT_TRUE(store.setInt("chapter", 3)) << store.saveProblem();
    }
    EXPECT_FALSE(fs::exists(keptAside(1)));
    EXPECT_EQ(PrefsStore(folder.string()).values(), (PrefsStore::Values{{"chapter", 3}}));
}

// A process killed at any moment of its writing leaves the file it had or the one it was writing,
// never a damaged one: the next start reads it as it is and keeps nothing aside.
TEST_F(PrefsTest, AKillWhileWritingLeavesTheOldFileOrTheNew) {
    PrefsStore(folder.string()).setInt("chapter", 1);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            PrefsStore::setLogSink({});
            PrefsStore store(folder.string());
            for (int i = 0;; ++i) {
                store.setInt("chapter", 1 + i % 5);
                store.setInt("music", i % 2);
                if (i == 0 && write(ready[1], "w", 1) != 1) _exit(1);
            }
        }
        close(ready[1]);
        char c;
        const bool started = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        // Lands the kill at a different point of the writing loop each round.
        for (int i = 0; i < round * 40; ++i) sched_yield();
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the writer ended before its first write";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        std::string why;
        auto values = PrefsStore::decode(readFile(file()), &why);
        ASSERT_TRUE(values) << why;
        EXPECT_GE(values->at("chapter"), 1);
        EXPECT_LE(values->at("chapter"), 5);
    }
    PrefsLog log;
    PrefsStore store(folder.string());
    EXPECT_TRUE(store.loadProblem().empty()) << store.loadProblem();
    EXPECT_TRUE(log.lines.empty()) << log.all();
    EXPECT_FALSE(fs::exists(keptAside(1)));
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
