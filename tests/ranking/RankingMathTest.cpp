// The estimated rank in single precision and the week's end, on their own.
#include "Script/CS_FirebaseController.h"
#include "Script/UI/Ranking/CS_Ranking_Panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace {

using namespace std::chrono;

TEST(FakeRank, FollowsTheSinglePrecisionTable) {
    struct Case {
        int myScore, top10Score, scoreCount, rank;
    };
    const int kMax = std::numeric_limits<int>::max();
    const int kMin = std::numeric_limits<int>::min();
    const Case cases[] = {
        {100, 100, 10000, 10},
        {0, 100, 10000, 10000},
        {50, 100, 10000, 5005},
        {99, 100, 10000, 109},
        // Exact arithmetic would give 46 and 670.
        {3, 5, 100, 45},
        {1, 3, 1000, 669},
        {200, 100, 10000, -9980},
        {50, 100, 0, 5},
        // No 10th score: no estimate, whatever else.
        {100, 0, 10000, -1},
        {100, -5, 10000, -1},
        {kMax, kMin, kMax, -1},
        // Far past either end of the int range: clamped.
        {0, 1, kMax, kMax},
        {kMin, 1, kMax, kMax},
        {kMax, 1, kMax, kMin},
        {kMax, 1, 11, kMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CS_FirebaseController::FakeRank(c.myScore, c.top10Score, c.scoreCount), c.rank)
            << c.myScore << ", " << c.top10Score << ", " << c.scoreCount;
}

TEST(NextSundayMidnight, IsAlwaysAheadAndOnAWholeDay) {
    struct Case {
        const char* name;
        sys_seconds now;
        sys_days next;
    };
    const Case cases[] = {
        {"Sunday midnight itself", sys_days{2024y / 6 / 2}, sys_days{2024y / 6 / 9}},
        {"Sunday just after midnight", sys_days{2024y / 6 / 2} + 30s, sys_days{2024y / 6 / 9}},
        {"Saturday night", sys_days{2024y / 6 / 1} + 23h + 59min + 30s, sys_days{2024y / 6 / 2}},
        {"Monday midnight", sys_days{2024y / 6 / 3}, sys_days{2024y / 6 / 9}},
        {"across a year end", sys_days{2021y / 12 / 29} + 15h, sys_days{2022y / 1 / 2}},
        {"before 1970", sys_days{1969y / 12 / 31} + 1h, sys_days{1970y / 1 / 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CS_Ranking_Panel::GetNextSundayMidnight(c.now), c.next) << c.name;
}

} // namespace
