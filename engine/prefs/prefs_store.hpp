// Integer preferences by key, kept across runs.
//
// The app makes one PrefsStore for its data folder (--data-dir, else
// defaultDataFolder("story")); story code reaches it through
// PrefsStore::current(). Every change is written through at once, replacing
// the whole store atomically (see prefs_storage.hpp). A store file that cannot
// be read, was cut short or holds anything that does not parse reads as empty
// (loadProblem() says why) and is replaced by the next write; it never stops
// the story. Only integers: no strings, floats or per-key deletion.
//
// The file is text, one entry a line, so a person can read it:
//     story-prefs 1
//     chapter=3
//     music%3Dloud=1           (the key "music=loud")
//     end be15fc2ded5d4554
// The first line names the format and its version. In keys, '%', '=' and
// control characters are written as %XX. The last line carries an FNV-1a 64
// checksum of every byte before it: a file cut short loses that line and a
// damaged one fails the sum, so neither is ever half read. Reading is strict
// (a line that does not parse, a repeated key, a value out of range) because
// only this code writes the file: anything else in it means damage. Text of
// our own rather than JSON, so that any key round-trips (JSON needs UTF-8) and
// the store needs no library.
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
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The store the story uses: the most recently made one that still exists. With
    /// none made (a test of story code that needs none), a store in memory only.
    static PrefsStore& current();

    int getInt(std::string_view key, int defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    /// Sets a value and saves the store. Returns false when saving failed; the value
    /// still holds for this run and the next successful save writes it.
    bool setInt(std::string_view key, int value);
    /// Removes every key and saves the (empty) store; false when saving failed.
    bool deleteAll();

    const Values& values() const { return values_; }
    PrefsStorage& storage() { return *storage_; }
    /// Why the stored values could not be used (and the store started empty); empty when
    /// they were read, or when nothing was stored yet.
    const std::string& loadProblem() const { return loadProblem_; }
    /// Why the last save failed; empty after a successful one.
    const std::string& saveProblem() const { return saveProblem_; }

    /// The file's text for these values.
    static std::string encode(const Values& values);
    /// The values in a file's text; nothing (and `why`) when the text is damaged. Empty
    /// text is an empty store.
    static std::optional<Values> decode(std::string_view text, std::string* why = nullptr);

private:
    void load();
    bool save();

    std::unique_ptr<PrefsStorage> storage_;
    Values values_;
    std::string loadProblem_;
    std::string saveProblem_;
    bool saved_ = true;
};

}  // namespace engine
