// Game time as whole ticks, so that "now > last + 0.3" is exact at every step boundary.
// A tick is 1/60000 s: frames of 1/60 s, physics steps of 0.02 s and the game's intervals
// (0.1 s, 0.3 s, 1 s) are all whole numbers of ticks.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

namespace mb {

class GameTime {
public:
    static constexpr int64_t kTicksPerSecond = 60000;

    constexpr GameTime() = default;
    static constexpr GameTime FromTicks(int64_t ticks) { return GameTime(ticks); }
    /// Rounds to the nearest tick.
    static GameTime FromSeconds(double seconds) {
        return GameTime(static_cast<int64_t>(std::llround(seconds * kTicksPerSecond)));
    }

    constexpr int64_t Ticks() const { return ticks_; }
    constexpr double Seconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }

    GameTime operator+(double seconds) const { return GameTime(ticks_ + FromSeconds(seconds).ticks_); }
    GameTime operator-(double seconds) const { return GameTime(ticks_ - FromSeconds(seconds).ticks_); }
    constexpr GameTime operator+(GameTime o) const { return GameTime(ticks_ + o.ticks_); }
    constexpr GameTime operator-(GameTime o) const { return GameTime(ticks_ - o.ticks_); }
    GameTime& operator+=(GameTime o) { ticks_ += o.ticks_; return *this; }
    constexpr auto operator<=>(const GameTime&) const = default;

private:
    constexpr explicit GameTime(int64_t ticks) : ticks_(ticks) {}
    int64_t ticks_ = 0;
};

} // namespace mb
