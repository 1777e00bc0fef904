// The ranking records that mirror nodes of the database tree; plain data, every field 0 or
// empty when new. And the one reader of those nodes that the submission and the panel share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mb::firebase { class Snapshot; }

struct UserScore {
    int32_t Score = 0;
};

struct RankInfo {
    int32_t Rank10Score = 0;
    int32_t ScoreCount = 0;
    int32_t Top1Score = 0;
};

struct UserRanking {
    std::string Key;
    std::string UserName;
    int32_t Score = 0;
    int32_t Rank = 0;
};

/// A stored integer: the value's text parsed as a decimal 32-bit signed integer; nullopt when
/// the node is absent or its text is not one.
std::optional<int32_t> ReadInt32(const mb::firebase::Snapshot& node);
/// The rows of a "DB_Top10" snapshot in the order the database gave them. A row needs a
/// "Score" that reads as an integer; any other row is skipped with one warning, so a damaged
/// row never ends a submission. A row without "UserName" keeps an empty name.
std::vector<UserRanking> ReadTop10Rows(const mb::firebase::Snapshot& top10);
/// Sorts by score, higher first; equal scores keep no defined order.
void SortByScore(std::vector<UserRanking>& rows);
