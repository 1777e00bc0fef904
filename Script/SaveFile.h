// How the saved record meets the disk: an atomic replace (temporary file, flush, rename) so
// that a crash at any moment leaves the old record or the new one, and a way to keep a
// damaged file aside instead of destroying it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace savefile {

using Bytes = std::vector<uint8_t>;

/// The whole content of `path`, or nullopt when it is missing or cannot be read.
std::optional<Bytes> ReadAll(const std::filesystem::path& path);

/// Replaces the content of `path` with `bytes` through a temporary file in the same folder,
/// flushed to disk and renamed over the old file. False (and the old file untouched) on failure.
bool ReplaceAtomically(const std::filesystem::path& path, const Bytes& bytes, std::string* error);

/// Renames a damaged `path` to `path` + ".damaged" (or ".damaged-2", ...); the path it was
/// kept at, or nullopt when the rename failed.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path);

} // namespace savefile
