// Where the preferences' bytes live. A PrefsStorage reads the whole store and
// replaces it whole; FilePrefsStorage keeps it in one file and replaces it
// atomically, MemoryPrefsStorage keeps it for the process only, and
// ItemPrefsStorage (item_prefs_storage.hpp) in one item of a key-value store:
// the web build's, in the browser's storage. Nothing else knows about files.
// Storage knows nothing of the store's format (see prefs_store.hpp): it is the
// store that decides when what is stored is damaged and has it kept aside
// before writing over it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PrefsStorage {
public:
    virtual ~PrefsStorage() = default;
    /// The stored bytes; nothing when nothing was ever stored, or when what is stored cannot
    /// be read (then problem() says why). An empty store that exists reads as "".
    virtual std::optional<std::string> read() = 0;
    /// Replaces the stored bytes as one step: afterwards either all of the new bytes
    /// or all of the old ones are there. Returns false (and sets problem()) on failure.
    virtual bool write(const std::string& bytes) = 0;
    /// Keeps what is stored now where no later write() reaches it, under a name no earlier
    /// copy has, so that a store that could not be used is never lost by writing over it.
    /// Returns where it is kept (for the log), "" when there is nothing to keep (nothing is
    /// stored, or what stands in the store's place holds no bytes, as a folder does), or
    /// nothing (and sets problem()) when it could not be kept.
    virtual std::optional<std::string> keepAside() = 0;
    /// What went wrong in the last read, write or keepAside; empty when it went well.
    const std::string& problem() const { return problem_; }

protected:
    std::string problem_;
};

/// Keeps the bytes in memory: for tests and runs that must leave nothing behind.
class MemoryPrefsStorage final : public PrefsStorage {
public:
    std::optional<std::string> read() override { return bytes_; }
    bool write(const std::string& bytes) override {
        bytes_ = bytes;
        return true;
    }
    std::optional<std::string> keepAside() override {
        if (!bytes_) return std::string();
        keptAside_.push_back(*bytes_);
        return "copy " + std::to_string(keptAside_.size()) + " in memory";
    }
    /// What keepAside() kept, oldest first.
    const std::vector<std::string>& keptAside() const { return keptAside_; }

private:
    std::optional<std::string> bytes_;
    std::vector<std::string> keptAside_;
};

/// The steps of a file write, in order; tests make one fail to show that a broken write
/// leaves the old store in place.
enum class WriteStep { None, CreateFolder, OpenTemporary, WriteTemporary, Flush, Rename };

/// Keeps the bytes in one file. A write goes to `<file>.tmp` in the same folder, is flushed
/// to the disk and then renamed over the file, so a crash at any point leaves either the
/// old file or the new one. A missing folder is made (with its parents) on the first write.
/// A file kept aside becomes `<file>.damaged-N`, N the first number not yet taken: a second
/// name for the same file where the file system allows it (nothing is copied, and nothing
/// needs reading), else a flushed copy of its bytes. A folder or a pipe in the file's place
/// is not kept aside: it holds nothing of the store's, and writes fail until it is gone.
class FilePrefsStorage final : public PrefsStorage {
public:
    explicit FilePrefsStorage(std::string path);
    const std::string& path() const { return path_; }
    std::string temporaryPath() const { return path_ + ".tmp"; }
    /// The name of the N-th copy kept aside (from 1).
    std::string keptAsidePath(int n) const { return path_ + ".damaged-" + std::to_string(n); }

    std::optional<std::string> read() override;
    bool write(const std::string& bytes) override;
    std::optional<std::string> keepAside() override;

    /// Makes every later write fail at `step` as the system call there would (a failing
    /// WriteTemporary writes half the bytes first). WriteStep::None writes normally.
    void failWritesAt(WriteStep step) { failAt_ = step; }
    /// Makes keepAside() copy the bytes, as it does on a file system without hard links.
    void copyWhenKeepingAside(bool copy) { alwaysCopy_ = copy; }

    /// Stores bigger than this are not ours: they read as damaged.
    static constexpr size_t maxSize = 1 << 20;
    /// keepAside() gives up (and says so) when this many copies are already kept.
    static constexpr int maxKeptAside = 1000;

private:
    std::string path_;
    WriteStep failAt_ = WriteStep::None;
    bool alwaysCopy_ = false;
};

/// The per-user folder where `appName` keeps its data: $XDG_DATA_HOME/<appName>, else
/// ~/.local/share/<appName>; "<appName>-data" in the working folder when there is no home.
std::string defaultDataFolder(const std::string& appName);

}  // namespace engine
