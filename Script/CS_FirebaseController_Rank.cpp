// The estimated rank of a player outside the shown ten. Every step is rounded to single
// precision on its own, as the clients that share the board compute it; the volatile stores
// keep the compiler from fusing the multiply and add or keeping wider intermediates.
#include "Script/CS_FirebaseController.h"

#include <cstdint>
#include <limits>

int CS_FirebaseController::FakeRank(int myScore, int top10Score, int scoreCount) {
    if (top10Score < 1) return -1;
    volatile float mine = static_cast<float>(myScore);
    volatile float tenth = static_cast<float>(top10Score);
    volatile float q = mine / tenth;
    volatile float count = static_cast<float>(scoreCount);
    volatile float c = count - 10.0f;
    volatile float oneMinusQ = 1.0f - q;
    volatile float e = oneMinusQ * c;
    volatile float r = e + 10.0f;
    const float value = r;
    // 2^31 is exact in single precision; -2^31 is the lowest int itself.
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    if (value != value) return -1;   // cannot happen with finite inputs; never undefined behaviour
    return static_cast<int32_t>(value);
}
