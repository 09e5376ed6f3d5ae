// Where the preferences' bytes live. A PrefsStorage reads the whole store and
// replaces it whole; FilePrefsStorage keeps it in one file and replaces it
// atomically, MemoryPrefsStorage keeps it for the process only. A web build
// swaps prefs_file.cpp for browser storage; nothing else knows about files.
// Storage knows nothing of the store's format (see prefs_store.hpp).
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class PrefsStorage {
public:
    virtual ~PrefsStorage() = default;
    /// The stored bytes; empty when nothing was ever stored. Sets problem() when the
    /// store exists but cannot be read.
    virtual std::string read() = 0;
    /// Replaces the stored bytes as one step: afterwards either all of the new bytes
    /// or all of the old ones are there. Returns false (and sets problem()) on failure.
    virtual bool write(const std::string& bytes) = 0;
    /// What went wrong in the last read or write; empty when it went well.
    const std::string& problem() const { return problem_; }

protected:
    std::string problem_;
};

/// Keeps the bytes in memory: for tests and runs that must leave nothing behind.
class MemoryPrefsStorage final : public PrefsStorage {
public:
    std::string read() override { return bytes_; }
    bool write(const std::string& bytes) override {
        bytes_ = bytes;
        return true;
    }

private:
    std::string bytes_;
};

/// The steps of a file write, in order; tests make one fail to show that a broken write
/// leaves the old store in place.
enum class WriteStep { None, CreateFolder, OpenTemporary, WriteTemporary, Flush, Rename };

/// Keeps the bytes in one file. A write goes to `<file>.tmp` in the same folder, is flushed
/// to the disk and then renamed over the file, so a crash at any point leaves either the
/// old file or the new one. A missing folder is made (with its parents) on the first write.
class FilePrefsStorage final : public PrefsStorage {
public:
    explicit FilePrefsStorage(std::string path);
    const std::string& path() const { return path_; }
    std::string temporaryPath() const { return path_ + ".tmp"; }

    std::string read() override;
    bool write(const std::string& bytes) override;

    /// Makes every later write fail at `step` as the system call there would (a failing
    /// WriteTemporary writes half the bytes first). WriteStep::None writes normally.
    void failWritesAt(WriteStep step) { failAt_ = step; }

    /// Stores bigger than this are not ours: they read as damaged.
    static constexpr size_t maxSize = 1 << 20;

private:
    std::string path_;
    WriteStep failAt_ = WriteStep::None;
};

/// The per-user folder where `appName` keeps its data: $XDG_DATA_HOME/<appName>, else
/// ~/.local/share/<appName>; "<appName>-data" in the working folder when there is no home.
std::string defaultDataFolder(const std::string& appName);

}  // namespace engine
