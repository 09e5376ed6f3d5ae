// Integer preferences by key, kept across runs.
//
// The app makes one PrefsStore for its data folder (--data-dir, else
// defaultDataFolder("story")); story code reaches it through
// PrefsStore::current(). Every change is written through at once, replacing
// the whole store atomically (see prefs_storage.hpp), so a crash or a kill at
// any moment leaves the old file or the new one. Only integers: no strings,
// floats or per-key deletion. The store holds any int; what a value may mean
// is for the code that reads it to say.
//
// Nothing that goes wrong with the file stops the story, and nothing is lost
// in silence; each of these says what happened on the log (setLogSink()):
// - A damaged file (anything but what encode() writes: a line that does not
//   parse, a repeated key, CRLF line ends, a blank line, a bad checksum, a cut,
//   no bytes at all)
//   is read for what it still holds: every well-formed `key=value` line, with
//   CRLF and blank lines tolerated and the last of a repeated key kept. The
//   file is then kept aside (storage().keepAside(): for a file,
//   prefs.txt.damaged-N, never over an earlier copy) and what was read is
//   written in its place. If it cannot be kept aside, nothing is written over
//   it, and every save tries again.
// - A file that cannot be read at all (unreadable, too big) starts the store
//   empty and is kept aside before the first write in its place.
// - A save that fails (a read-only folder, a full disk, a folder where the file
//   should be) keeps the values for this run: saved() turns false and
//   saveProblem() says why until a save works. The next change saves again, and
//   so does the store's end. The log hears of each new reason once.
//
// The file is text, one entry a line, so a person can read it:
//     story-prefs 1
//     chapter=3
//     music%3Dloud=1           (the key "music=loud")
//     end be15fc2ded5d4554
// The first line names the format and its version. In keys, '%', '=' and
// control characters are written as %XX. The last line carries an FNV-1a 64
// checksum of every byte before it: a file cut short loses that line and a
// damaged one fails the sum. Only a file that passes every check is read as it
// is; anything else goes the damaged file's way above. Text of our own rather
// than JSON, so that any key round-trips (JSON needs UTF-8) and the store needs
// no library.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_storage.hpp"

namespace engine {

class PrefsStore {
public:
    using Values = std::map<std::string, int, std::less<>>;
    /// The store's file name inside the data folder.
    static constexpr const char* fileName = "prefs.txt";

    /// A store kept in `folder`/prefs.txt; the folder is made on the first write.
    explicit PrefsStore(const std::string& folder);
    /// A store kept in `storage` (memory, or a platform's own).
    explicit PrefsStore(std::unique_ptr<PrefsStorage> storage);
    /// Makes one last try at saving an unsaved store.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The store the story uses: the most recently made one that still exists. With
    /// none made (a test of story code that needs none), a store in memory only.
    static PrefsStore& current();

    int getInt(std::string_view key, int defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    /// Sets a value and saves the store. Returns false when saving failed; the value
    /// still holds for this run and the next save (any change, or the store's end) writes it.
    bool setInt(std::string_view key, int value);
    /// Removes every key and saves the (empty) store; false when saving failed.
    bool deleteAll();

    /// Whether every value the store holds is stored: false from a save that failed (or a
    /// damaged file that could not be kept aside) until a save works.
    bool saved() const { return saved_; }
    /// Why the store is not saved; empty when it is.
    const std::string& saveProblem() const { return saveProblem_; }
    /// Why the stored values could not be used as they were: what was wrong with them and
    /// what was kept. Empty when they were read, or when nothing was stored yet.
    const std::string& loadProblem() const { return loadProblem_; }

    const Values& values() const { return values_; }
    PrefsStorage& storage() { return *storage_; }

    /// The file's text for these values.
    static std::string encode(const Values& values);
    /// The values in a file's text, read strictly: only what encode() writes. Nothing (and
    /// `why`) when the text is anything else, empty text included.
    static std::optional<Values> decode(std::string_view text, std::string* why = nullptr);
    /// What a damaged text still holds: every well-formed `key=value` line (a CR before
    /// the newline, blank lines, the header and the checksum line are passed over; the last
    /// of a repeated key wins; a last line without its newline may have lost digits and is
    /// left out). `found` says what was kept and what was left out, for the log.
    static Values salvage(std::string_view text, std::string* found = nullptr);

    /// Takes the store's log lines (each without a newline) and returns the sink it replaces;
    /// the first one writes "prefs: LINE" to stderr.
    using LogSink = std::function<void(const std::string&)>;
    static LogSink setLogSink(LogSink sink);
    /// Says `line` on the store's log; for code that reads the store, as well as the store.
    static void log(const std::string& line);

private:
    void load();
    bool save();
    /// Marks the store unsaved for `problem`, telling the log when it is news.
    bool failed(std::string problem);

    std::unique_ptr<PrefsStorage> storage_;
    Values values_;
    std::string loadProblem_;
    std::string saveProblem_;
    /// The save problem the log was last told of, so a failing disk is not reported on
    /// every change.
    std::string loggedProblem_;
    bool saved_ = true;
    /// What is stored could not be used and must be kept aside before the next write.
    bool keepAsidePending_ = false;
};

}  // namespace engine
