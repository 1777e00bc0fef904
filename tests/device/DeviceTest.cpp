// The device aggregate and its small services: which links may be opened, what a new device
// holds, refused installs, quit requests, screen size and reachability.
#include "platform/device/AppInfo.h"
#include "platform/device/Clock.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace mb::device {
namespace {

// Most tests build a fresh Device, install services through its setters and then ask through the
// device's own methods. A dynamic_cast on the reference it hands out tells which concrete service
// is in place, and a log Capture counts the warnings. The link table and the reachability test
// call their subjects directly, without a Device.
struct UrlCase {
    const char* url;
    bool openable;
};

TEST(UrlOpenerTest, OnlyWebLinksAreOpenable) {
    // The scheme is compared without regard to case, something must follow the "//", and a space
    // or line break anywhere refuses the link.
    const UrlCase cases[] = {
        {"https://example.com/store?id=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"-oProxyCommand=x", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"", false},
    };
    for (const UrlCase& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
}

TEST(UrlOpenerTest, NewDeviceRecordsLinksInsteadOfOpeningThem) {
    Device device;
    // Points into the opener that the device holds, so it is good only while that opener stays
    // installed.
    auto* recorder = dynamic_cast<RecordingUrlOpener*>(&device.GetUrlOpener());
    ASSERT_NE(recorder, nullptr);
    mb::log::Capture capture;
    EXPECT_TRUE(device.OpenUrl("https://example.com/a"));
    EXPECT_FALSE(device.OpenUrl("file:///secret-invite-code"));
    // The refused link is recorded too; what tells the two apart is the value OpenUrl returned.
    EXPECT_EQ(recorder->Calls(), (std::vector<std::string>{"https://example.com/a", "file:///secret-invite-code"}));
    // Two calls leave one line, and it must not repeat the refused link, which may carry an invite
    // code.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text.find("secret"), std::string::npos);
}

TEST(DeviceTest, EmptyInstallKeepsTheCurrentService) {
    Device device;
    device.SetLanguage(std::make_unique<FixedLanguage>(ParseLocale("ko_KR")));
    const TimePoint fixed = std::chrono::sys_days{std::chrono::year{2024} / 6 / 1} + std::chrono::hours{12};
    device.SetClock(std::make_unique<TestClock>(fixed));
    // Starts after the two real installs, so that just the null ones are counted: one line each,
    // two in all.
    mb::log::Capture capture;
    device.SetLanguage(nullptr);
    device.SetClock(nullptr);
    EXPECT_EQ(device.SystemLocale(), (Locale{"ko", "", "KR"}));
    EXPECT_EQ(device.UtcNow(), fixed) << "the clock installed before is still the one asked";
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(DeviceTest, QuitRunsTheInstalledHandlerOrWarns) {
    Device device;
    mb::log::Capture capture;
    device.Quit();
    // Take must also empty the capture, or this warning would still be there at the last check.
    EXPECT_EQ(capture.Take().size(), 1u);
    int quits = 0;
    // The lambda refers to quits, which is destroyed before the device, so it may run only while
    // the test body does.
    device.SetQuitHandler([&] { ++quits; });
    device.Quit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(capture.Take().empty());
}

TEST(DeviceTest, ResetPutsBackTheDefaults) {
    Device device;
    device.SetAppVersion("1.05");
    device.SetDataFolder("/tmp/x");
    device.SetScreenSize({1080, 1920});
    device.SetRandom(std::make_unique<SeededRandom>(1));
    // Shows that the setters took effect; without this the reset below could pass with nothing to
    // undo.
    EXPECT_EQ(device.GetScreenSize(), (ScreenSize{1080, 1920}));
    EXPECT_EQ(device.AppVersion(), "1.05");

    device.ResetToDefaults();
    EXPECT_EQ(device.AppVersion(), BuildAppVersion());
    EXPECT_EQ(device.PackageId(), BuildPackageId());
    EXPECT_TRUE(device.DataFolder().empty());
    // Zero by zero stands for a size that nobody has set.
    EXPECT_EQ(device.GetScreenSize(), (ScreenSize{0, 0}));
    EXPECT_NE(dynamic_cast<DesktopSecureRandom*>(&device.GetRandom()), nullptr);
}

TEST(ReachabilityTest, FlagsDecide) {
    EXPECT_TRUE(DesktopReachability(true).IsReachable());
    FixedReachability fixed(false);
    EXPECT_FALSE(fixed.IsReachable());
    // The answer can be changed after construction, without installing a new object.
    fixed.Set(true);
    EXPECT_TRUE(fixed.IsReachable());
}

} // namespace
} // namespace mb::device
