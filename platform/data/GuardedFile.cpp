// Guarded reads and keep-aside (see GuardedFile.h), on plain POSIX calls: the checks must look at
// the descriptor actually opened, not at a name that may change between a stat and an open.
#include "platform/data/GuardedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mb::data {
namespace fs = std::filesystem;

namespace {

int RealOpen(const char* path, int flags) { return ::open(path, flags); }
ssize_t RealRead(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }

FileCalls& Calls() {
    static FileCalls calls{RealOpen, RealRead};
    return calls;
}

std::string Describe(const fs::path& path, const char* what, int err) {
    return path.string() + ": " + what + " (" + std::strerror(err) + ")";
}

bool Exists(const fs::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// rename() that never replaces what is already at `to`; renameat2 refuses atomically where the
// file system supports it, the lstat check covers the rest.
bool RenameNoReplace(const fs::path& from, const fs::path& to, int* err) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *err = errno;
        return false;
    }
#endif
    if (Exists(to)) {
        *err = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    *err = errno;
    return false;
}

} // namespace

void SetFileCallsForTests(const FileCalls& calls) {
    Calls().open = calls.open ? calls.open : RealOpen;
    Calls().read = calls.read ? calls.read : RealRead;
}

ReadResult ReadGuarded(const fs::path& path, size_t maxBytes) {
    ReadResult result;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused just below.
    const int fd = Calls().open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        result.status = err == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.error = Describe(path, "cannot open", err);
        return result;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        result.status = ReadStatus::Unreadable;
        result.error = Describe(path, "cannot stat", errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = ReadStatus::NotAFile;
        result.error = path.string() + ": not a regular file";
        ::close(fd);
        return result;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        result.status = ReadStatus::NotAFile;
        result.error = path.string() + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                       std::to_string(maxBytes) + " a valid file can have";
        ::close(fd);
        return result;
    }
    // Read one byte past the cap so that a file growing behind our back is caught too.
    std::vector<uint8_t> bytes(maxBytes + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = Calls().read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = ReadStatus::Unreadable;
            result.error = Describe(path, "cannot read", errno);
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        result.status = ReadStatus::NotAFile;
        result.error = path.string() + ": grew past " + std::to_string(maxBytes) + " bytes while read";
        return result;
    }
    bytes.resize(got);
    result.status = ReadStatus::Read;
    result.bytes = std::move(bytes);
    return result;
}

std::optional<fs::path> FreeAsideName(const fs::path& path, const std::vector<std::string>& companions,
                                      const std::string& label) {
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside = fs::path(path).concat("." + label + (n == 1 ? "" : "-" + std::to_string(n)));
        bool taken = Exists(aside);
        for (const std::string& companion : companions) taken = taken || Exists(fs::path(aside).concat(companion));
        if (!taken) return aside;
    }
    return std::nullopt;
}

std::optional<fs::path> KeepAside(const fs::path& path, const std::vector<std::string>& companions,
                                  const std::string& label, std::string* error) {
    const auto aside = FreeAsideName(path, companions, label);
    if (!aside) {
        if (error) *error = path.string() + ": every name to keep it aside is taken";
        return std::nullopt;
    }
    int err = 0;
    if (!RenameNoReplace(path, *aside, &err)) {
        if (error) *error = Describe(path, "cannot rename aside", err);
        return std::nullopt;
    }
    // The companions belong to the file (a store's write-ahead log): they go where it went, or
    // the next open of a fresh file at `path` would take them up.
    std::vector<std::string> moved;
    for (const std::string& companion : companions) {
        const fs::path from = fs::path(path).concat(companion);
        if (!Exists(from)) continue;
        if (!RenameNoReplace(from, fs::path(*aside).concat(companion), &err)) {
            if (error) *error = Describe(from, "cannot rename aside", err);
            // Put back what moved so that the file and its companions are never left split.
            int ignored = 0;
            for (const std::string& back : moved)
                RenameNoReplace(fs::path(*aside).concat(back), fs::path(path).concat(back), &ignored);
            RenameNoReplace(*aside, path, &ignored);
            return std::nullopt;
        }
        moved.push_back(companion);
    }
    return aside;
}

} // namespace mb::data
