// Clocks: the desktop clock tells the system's UTC time and takes its offset from the zone at the
// instant asked about, local time adds the offset, and the device asks the clock installed.
#include "platform/device/Clock.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace mb::device {
namespace {

using namespace std::chrono;

TimePoint Utc(int y, unsigned m, unsigned d, int h = 0, int min = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min};
}

TEST(TestClockTest, DeviceReadsTheInstalledClock) {
    Device device;
    auto clock = std::make_unique<TestClock>(Utc(2024, 6, 1, 12), hours{2});
    TestClock& handle = *clock;
    device.SetClock(std::move(clock));
    EXPECT_EQ(device.UtcNow(), Utc(2024, 6, 1, 12));
    handle.Advance(seconds{1});
    EXPECT_EQ(device.LocalNow(), Utc(2024, 6, 1, 14, 0) + seconds{1});
}

// Sets TZ for one test and puts the old value back.
class ZoneTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) saved_ = old;
    }
    void TearDown() override {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    static void Zone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(ZoneTest, DesktopOffsetFollowsTheZoneAndItsSummerTime) {
    DesktopClock clock;
    Zone("UTC0");
    EXPECT_EQ(clock.UtcOffsetAt(Utc(2024, 1, 15)), seconds{0});
    Zone("KST-9");
    EXPECT_EQ(clock.UtcOffsetAt(Utc(2024, 1, 15)), hours{9});
    Zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(clock.UtcOffsetAt(Utc(2024, 1, 15)), -hours{5});
    EXPECT_EQ(clock.UtcOffsetAt(Utc(2024, 7, 15)), -hours{4});
    Zone("IST-5:30");
    EXPECT_EQ(clock.UtcOffsetAt(Utc(2024, 7, 15)), hours{5} + minutes{30});
}

TEST_F(ZoneTest, DesktopUtcNowIsTheSystemsUtcTimeInAnyZone) {
    // time() counts UTC seconds since the epoch whatever the zone, so a clock that added the
    // local offset (or read a stale value) would land hours or years away from it.
    Zone("KST-9");
    DesktopClock clock;
    const std::time_t before = std::time(nullptr);
    const std::time_t now = system_clock::to_time_t(clock.UtcNow());
    const std::time_t after = std::time(nullptr);
    // A second either side: time() may read a coarser clock that lags by a tick.
    EXPECT_GE(now, before - 1);
    EXPECT_LE(now, after + 1);
}

TEST_F(ZoneTest, DesktopLocalNowIsUtcPlusOffset) {
    Zone("KST-9");
    DesktopClock clock;
    const TimePoint before = clock.UtcNow();
    const TimePoint local = clock.LocalNow();
    const TimePoint after = clock.UtcNow();
    EXPECT_GE(local, before + hours{9});
    EXPECT_LE(local, after + hours{9});
}

} // namespace
} // namespace mb::device
