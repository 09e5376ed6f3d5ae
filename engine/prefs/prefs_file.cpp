// The preferences file on POSIX systems. Everything that touches the file system
// for the store is here, so another platform replaces this one file.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/prefs/prefs_storage.hpp"

namespace engine {
namespace {

std::string describe(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p: makes each missing folder on the way down. Returns 0 or an errno value.
int makeFolders(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    for (size_t pos = folder.find('/', 1);; pos = folder.find('/', pos + 1)) {
        std::string part = folder.substr(0, pos);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errno;
        if (pos == std::string::npos) break;
    }
    if (stat(folder.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Writes all of `bytes`, going on after short writes and interruptions.
bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a rename or a new name in `folder` durable. Best effort: the change is made
// either way, and a folder that cannot be flushed is no failure of the store's.
void flushFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Copies the file `from` into a new file `to` (never over one that exists) and flushes
// the copy. Returns 0 or an errno value; a copy that failed part way is removed.
int copyFile(const std::string& from, const std::string& to) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        int error = errno;
        close(in);
        return error;
    }
    int error = 0;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        errno = EIO;
        if (!writeAll(out, buffer, static_cast<size_t>(n))) {
            error = errno;
            break;
        }
    }
    if (error == 0 && fsync(out) != 0) error = errno;
    if (close(out) != 0 && error == 0) error = errno;
    close(in);
    if (error != 0) unlink(to.c_str());
    return error;
}

}  // namespace

FilePrefsStorage::FilePrefsStorage(std::string path) : path_(std::move(path)) {}

std::optional<std::string> FilePrefsStorage::read() {
    problem_.clear();
    // Non-blocking, so that a pipe in the file's place cannot stall the start.
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A file in place of a folder on the way means there is nothing stored either.
        if (errno != ENOENT && errno != ENOTDIR) problem_ = describe("cannot open", path_, errno);
        return std::nullopt;
    }
    std::string bytes;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        problem_ = describe("cannot read", path_, errno);
    } else if (!S_ISREG(st.st_mode)) {
        problem_ = "cannot read " + path_ + ": it is not a file";
    } else {
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                problem_ = describe("cannot read", path_, errno);
                break;
            }
            if (n == 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
            if (bytes.size() > maxSize) {
                problem_ = "cannot read " + path_ + ": it is too big to be a preferences file";
                break;
            }
        }
    }
    close(fd);
    if (!problem_.empty()) return std::nullopt;
    return bytes;
}

bool FilePrefsStorage::write(const std::string& bytes) {
    problem_.clear();
    const std::string folder = parentFolder(path_);
    int error = failAt_ == WriteStep::CreateFolder ? EACCES : makeFolders(folder);
    if (error != 0) {
        problem_ = describe("cannot make the folder", folder, error);
        return false;
    }

    // A temporary left by an earlier crash is replaced; it is removed first so that a
    // link in its place is never followed.
    const std::string temporary = temporaryPath();
    unlink(temporary.c_str());
    int fd = failAt_ == WriteStep::OpenTemporary
                 ? (errno = EACCES, -1)
                 : open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem_ = describe("cannot create", temporary, errno);
        return false;
    }
    auto abandon = [&](const char* what) {
        problem_ = describe(what, temporary, errno);
        close(fd);
        unlink(temporary.c_str());
        return false;
    };

    if (failAt_ == WriteStep::WriteTemporary) {
        writeAll(fd, bytes.data(), bytes.size() / 2);
        errno = ENOSPC;
        return abandon("cannot write");
    }
    if (!writeAll(fd, bytes.data(), bytes.size())) return abandon("cannot write");
    if (failAt_ == WriteStep::Flush) errno = EIO;
    if (failAt_ == WriteStep::Flush || fsync(fd) != 0) return abandon("cannot flush");
    if (close(fd) != 0) {
        problem_ = describe("cannot close", temporary, errno);
        unlink(temporary.c_str());
        return false;
    }
    if (failAt_ == WriteStep::Rename) errno = EXDEV;
    if (failAt_ == WriteStep::Rename || rename(temporary.c_str(), path_.c_str()) != 0) {
        problem_ = describe("cannot replace", path_, errno);
        unlink(temporary.c_str());
        return false;
    }

    // The rename itself is durable only once the folder is flushed.
    flushFolder(folder);
    return true;
}

std::optional<std::string> FilePrefsStorage::keepAside() {
    problem_.clear();
    struct stat st;
    if (lstat(path_.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::string();
        problem_ = describe("cannot look at", path_, errno);
        return std::nullopt;
    }
    // A folder or a pipe holds none of the store's bytes; a link is kept as it is.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return std::string();
    for (int n = 1; n <= maxKeptAside; ++n) {
        const std::string aside = keptAsidePath(n);
        // A second name keeps the file itself: the next write renames a new file over the
        // first name and leaves this one alone. Where there are no hard links, a copy.
        int error = alwaysCopy_ ? EPERM : (link(path_.c_str(), aside.c_str()) == 0 ? 0 : errno);
        if (error != 0 && error != EEXIST) error = copyFile(path_, aside);
        if (error == EEXIST) continue;
        if (error != 0) {
            problem_ = describe("cannot keep a copy of " + path_ + " as", aside, error);
            return std::nullopt;
        }
        flushFolder(parentFolder(path_));
        return aside;
    }
    problem_ =
        "cannot keep a copy of " + path_ + ": " + std::to_string(maxKeptAside) + " copies are kept already";
    return std::nullopt;
}

std::string defaultDataFolder(const std::string& appName) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + appName;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* pw = getpwuid(getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] ? pw->pw_dir : nullptr;
    }
    if (home) return std::string(home) + "/.local/share/" + appName;
    return appName + "-data";
}

}  // namespace engine
