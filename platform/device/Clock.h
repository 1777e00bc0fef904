// The UTC and local clocks (the ranking's week countdown, the reminders' 12:30, the nickname
// and login-time checks), injectable so that a test can stand on any date.
#pragma once

#include <chrono>
#include <mutex>

namespace mb::device {

using TimePoint = std::chrono::system_clock::time_point;

/// Tells the time.
class Clock {
public:
    virtual ~Clock() = default;
    /// The current UTC time; any thread.
    virtual TimePoint UtcNow() = 0;
    /// The local zone's offset from UTC at the UTC instant `utc` (daylight saving included); any thread.
    virtual std::chrono::seconds UtcOffsetAt(TimePoint utc) = 0;

    /// The local offset now.
    std::chrono::seconds LocalUtcOffset() { return UtcOffsetAt(UtcNow()); }
    /// The local wall-clock time, as a time point that reads like UTC (UtcNow plus the offset).
    TimePoint LocalNow() {
        const TimePoint now = UtcNow();
        return now + UtcOffsetAt(now);
    }
    /// The UTC instant at which the local wall clock reads `local` (a time point that reads like
    /// UTC, as LocalNow gives); in a daylight-saving gap or overlap, one of the nearby instants.
    TimePoint UtcFromLocal(TimePoint local) {
        TimePoint guess = local - UtcOffsetAt(local);
        return local - UtcOffsetAt(guess);
    }
};

/// The system clock and the C library's local zone.
class DesktopClock final : public Clock {
public:
    TimePoint UtcNow() override;
    std::chrono::seconds UtcOffsetAt(TimePoint utc) override;
};

/// A clock that stands still until told to move, with a fixed local offset.
class TestClock final : public Clock {
public:
    explicit TestClock(TimePoint utc, std::chrono::seconds utcOffset = std::chrono::seconds{0})
        : utc_(utc), offset_(utcOffset) {}
    TimePoint UtcNow() override;
    std::chrono::seconds UtcOffsetAt(TimePoint utc) override;
    /// Sets the UTC time; any thread.
    void Set(TimePoint utc);
    /// Moves the clock on by `step` (may be negative); any thread.
    void Advance(std::chrono::system_clock::duration step);
    /// Changes the local offset; any thread.
    void SetUtcOffset(std::chrono::seconds utcOffset);
    /// From now on the offset follows the C library's zone (TZ) at each instant asked about, so
    /// that a test can cross a daylight-saving change; any thread.
    void FollowSystemZone();

private:
    std::mutex mutex_;
    TimePoint utc_;
    std::chrono::seconds offset_;
    bool systemZone_ = false;
};

} // namespace mb::device
