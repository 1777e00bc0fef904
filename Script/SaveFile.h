// How the saved record meets the disk: a guarded read (never a FIFO, a device, a folder or a
// huge file), an atomic replace (temporary file, flush, rename) so that a crash at any moment
// leaves the old record or the new one, and a way to keep a damaged file aside instead of
// destroying it.
#pragma once

#include "platform/data/GuardedFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace savefile {

using Bytes = std::vector<uint8_t>;

/// A record is a few hundred bytes; anything far bigger is not one of ours.
constexpr size_t kMaxRecordBytes = size_t{1} << 20;

/// The whole content of the record file at `path`, or why it could not be had.
mb::data::ReadResult Read(const std::filesystem::path& path);

/// Replaces the content of `path` with `bytes` through a temporary file in the same folder,
/// flushed to disk and renamed over the old file. False (and the old file untouched) on failure.
bool ReplaceAtomically(const std::filesystem::path& path, const Bytes& bytes, std::string* error);

/// Renames a damaged `path` to `path` + ".damaged" (or ".damaged-2", ... ".damaged-999"); the
/// path it was kept at, or nullopt (and `path` untouched) when that is not possible.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string* error = nullptr,
                                               const std::string& label = "damaged");

} // namespace savefile
