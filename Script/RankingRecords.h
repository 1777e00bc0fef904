// The ranking records that mirror nodes of the database tree; plain data, every field 0 or
// empty when new.
#pragma once

#include <cstdint>
#include <string>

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
