// The database access rules of the game's tree, checked in C++ by the local backend and the
// loopback server. They mirror assets/backend/database.rules.json, leaf by leaf: a user writes
// only their own "DB_Users" and "DB_UserScore" nodes, ranking rows and summary values keep the
// shapes the game writes, the season marker is only created while absent, and "ScoreCount"
// belongs to the callable function.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb::firebase::core {

/// One stored leaf that a write creates, changes or removes.
struct LeafChange {
    std::vector<std::string> path;
    bool existed = false;        ///< the leaf held a value before the write
    nlohmann::json newValue;     ///< null when the write removes the leaf
};

/// Tells whether a node held anything before the write.
using ExistsBefore = std::function<bool(const std::vector<std::string>& path)>;

/// Checks a write at `writePath` by user `uid` ("" = not signed in); returns "" when allowed, else why not.
std::string CheckWrite(const std::string& uid, const std::vector<std::string>& writePath,
                       const std::vector<LeafChange>& changes, const ExistsBefore& existsBefore);
/// Checks a read; returns "" when allowed.
std::string CheckRead(const std::string& uid, const std::vector<std::string>& path);

/// The text the season marker is created with.
inline constexpr const char* kSeasonMarkerText = "Initial data for Season2";

} // namespace mb::firebase::core
