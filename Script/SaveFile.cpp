// Atomic replace and keep-aside for the saved record's file (POSIX calls for fsync).
#include "Script/SaveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace savefile {
namespace fs = std::filesystem;

std::optional<Bytes> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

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
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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

std::optional<fs::path> KeepAside(const fs::path& path) {
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = fs::path(path).concat(n == 1 ? ".damaged" : ".damaged-" + std::to_string(n));
        std::error_code ec;
        if (fs::exists(aside, ec)) continue;
        fs::rename(path, aside, ec);
        if (ec) return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

} // namespace savefile
