// The application's private data folder: where the saved record, the screenshot, the local
// backend's database and the stand-in SDKs' event files live.
#pragma once

#include <filesystem>
#include <optional>

namespace mb::device {

/// Makes sure `folder` exists, creating missing parts with mode 0700; an empty path means
/// SDL's per-user folder for "mergebox". Logs one error and gives nullopt when it cannot.
std::optional<std::filesystem::path> OpenDataFolder(const std::filesystem::path& folder = {});

} // namespace mb::device
