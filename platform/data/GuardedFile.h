// Careful reads and keep-aside for the files the game finds in its data folder (the saved
// record, the local backend's store). Anything in that folder may be something else than the
// file we wrote: a FIFO, a link to a device, a folder, a huge file, a file we may not read. A
// read here never blocks and never swallows more than a cap, and a damaged file is renamed
// aside, never deleted, so a later start or a person can still look at it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mb::data {

enum class ReadStatus {
    Read,        ///< a regular file within the cap; `bytes` holds all of it
    Missing,     ///< nothing at the path (a dangling link counts as nothing)
    NotAFile,    ///< a folder, FIFO, device, socket or a file above the cap: it cannot hold our data
    Unreadable,  ///< something is there but could not be read (no permission, an I/O error)
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::vector<uint8_t> bytes;
    std::string error;  ///< why, for the log, when status is not Read
};

/// Reads the whole file at `path` (links followed) without blocking, when it is a regular file
/// of at most `maxBytes`.
ReadResult ReadGuarded(const std::filesystem::path& path, size_t maxBytes);

/// The first free "<path>.<label>" or "<path>.<label>-N" (N from 2 to 999), where neither the
/// name nor any of `companions` appended to it exists; nullopt when all are taken.
std::optional<std::filesystem::path> FreeAsideName(const std::filesystem::path& path,
                                                   const std::vector<std::string>& companions = {},
                                                   const std::string& label = "damaged");

/// Renames whatever is at `path` (a file, a folder, a link itself) to its first free aside name,
/// never replacing anything; each existing `path` + companion (for example "-wal") moves along to
/// the aside name + companion. The aside path, or nullopt (nothing moved) when every name is taken
/// or the rename fails; `error` then says why.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path,
                                               const std::vector<std::string>& companions = {},
                                               const std::string& label = "damaged",
                                               std::string* error = nullptr);

/// The calls ReadGuarded makes, replaceable so that tests can make a read fail the way a
/// failing disk does. Never set outside tests.
struct FileCalls {
    int (*open)(const char* path, int flags) = nullptr;
    ssize_t (*read)(int fd, void* buffer, size_t count) = nullptr;
};
/// Installs `calls` (null members keep the real call); FileCalls{} restores the real ones.
void SetFileCallsForTests(const FileCalls& calls);

} // namespace mb::data
