// Guarded read, atomic replace and keep-aside for the saved record's file (POSIX calls for fsync).
#include "Script/SaveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace savefile {
namespace fs = std::filesystem;

mb::data::ReadResult Read(const fs::path& path) { return mb::data::ReadGuarded(path, kMaxRecordBytes); }

namespace {

bool WriteAllAndSync(int fd, const Bytes& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ReplaceAtomically(const fs::path& path, const Bytes& bytes, std::string* error) {
    const fs::path temp = fs::path(path).concat(".tmp");
    // A leftover temporary file goes first; O_EXCL | O_NOFOLLOW then refuses whatever else sits
    // there (a FIFO would block the open, a link would write somewhere else).
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = std::string("cannot create ") + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = WriteAllAndSync(fd, bytes);
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
        if (error) *error = std::string("cannot write ") + temp.string() + ": " + std::strerror(savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = std::string("cannot rename over ") + path.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    return true;
}

std::optional<fs::path> KeepAside(const fs::path& path, std::string* error, const std::string& label) {
    return mb::data::KeepAside(path, {}, label, error);
}

} // namespace savefile
