// The share sheet: a new device only records shares; the desktop one refuses a missing file.
#include "platform/device/Device.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

using namespace mb;

namespace {

// Exercises both share sheets through what each leaves behind: the recording one, reached through
// the current device after a reset, by its ordered list of calls, and the desktop one by the error
// it logs.
TEST(ShareSheet, NewDeviceRecordsSharesInOrder) {
    device::Device::Current().ResetToDefaults();
    auto* recording = dynamic_cast<device::RecordingShareSheet*>(&device::Device::Current().GetShareSheet());
    ASSERT_NE(recording, nullptr);
    recording->Share({"/tmp/a.png", "image/*", "https://example.invalid/invite", "Title"});
    recording->Share({"/tmp/b.png", "image/*", "", ""});
    const auto calls = recording->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, "/tmp/a.png");
    EXPECT_EQ(calls[0].message, "https://example.invalid/invite");
    EXPECT_EQ(calls[1].file, "/tmp/b.png");
}

TEST(ShareSheet, DesktopRefusesAMissingFile) {
    // The capture has to exist before Share runs, because the refusal shows only as an error line
    // in the log.
    log::Capture capture;
    device::DesktopShareSheet desktop;
    desktop.Share({"/nonexistent/ScreenShot.png", "image/*", "", ""});
    bool refused = false;
    for (auto& line : capture.Lines()) refused |= line.level == log::Level::Error && line.text.find("no file to share") != std::string::npos;
    EXPECT_TRUE(refused);
}

} // namespace
