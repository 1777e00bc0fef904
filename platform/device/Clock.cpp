// Clocks. The local offset comes from localtime_r's tm_gmtoff, which follows TZ and the
// zone's daylight-saving rules for the instant asked about.
#include "platform/device/Clock.h"

#include <ctime>

namespace mb::device {

// Two clocks answer the same two questions: one passes on the system's time and zone, the other
// returns stored values guarded by one mutex, until it is told to borrow the system's zone for its
// offset.
TimePoint DesktopClock::UtcNow() { return std::chrono::system_clock::now(); }

std::chrono::seconds DesktopClock::UtcOffsetAt(TimePoint utc) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    if (!::localtime_r(&seconds, &local)) return std::chrono::seconds{0};
    return std::chrono::seconds{local.tm_gmtoff};
}

TimePoint TestClock::UtcNow() {
    std::lock_guard lock(mutex_);
    return utc_;
}

std::chrono::seconds TestClock::UtcOffsetAt(TimePoint utc) {
    {
        std::lock_guard lock(mutex_);
        if (!systemZone_) return offset_;
    }
    // The inner block has released the mutex by now, so the C library's zone lookup runs without
    // holding it.
    return DesktopClock().UtcOffsetAt(utc);
}

void TestClock::Set(TimePoint utc) {
    std::lock_guard lock(mutex_);
    utc_ = utc;
}

void TestClock::Advance(std::chrono::system_clock::duration step) {
    std::lock_guard lock(mutex_);
    utc_ += step;
}

void TestClock::SetUtcOffset(std::chrono::seconds utcOffset) {
    std::lock_guard lock(mutex_);
    offset_ = utcOffset;
    // A fixed offset ends zone following, since UtcOffsetAt ignores offset_ while this flag is
    // set.
    systemZone_ = false;
}

void TestClock::FollowSystemZone() {
    std::lock_guard lock(mutex_);
    systemZone_ = true;
}

} // namespace mb::device
