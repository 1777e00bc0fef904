// The private file that keeps the anonymous account (user id, refresh token) and the app
// instance id across restarts. Written with mode 0600, replaced atomically.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace mb::firebase {

/// The file's object, or an empty object when it is missing or damaged.
nlohmann::json LoadAccountFile(const std::string& path);
/// Replaces the file with `account` (mode 0600); false when it cannot be written.
bool SaveAccountFile(const std::string& path, const nlohmann::json& account);
/// Appends one line to a file in the data folder; false when it cannot be written.
bool AppendLine(const std::string& path, const std::string& line);

} // namespace mb::firebase
