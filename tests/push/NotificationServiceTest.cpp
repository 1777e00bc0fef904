// The notification service on its own: the reminder times around 12:30, the schedule file's
// round trip and its refusal of files it did not write, showing due reminders once, and
// scheduling from several threads at once.
#include "Script/CS_PushController.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/sdk/LocalNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using mb::device::TimePoint;
using mb::sdk::LocalNotification;
using mb::sdk::LocalNotifications;
using nlohmann::json;
using namespace std::chrono;

namespace {

/// A wall-clock time point from "YYYY-MM-DD HH:MM:SS" parts.
TimePoint At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    // Applies no time zone: the result is local or UTC depending on what the caller means by the
    // parts. The fixture's clock gets a UTC time from here, while reminders get local ones.
    return TimePoint{sys_days{year{y} / month{mo} / day{d}}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s}};
}

// Gives each test its own data folder, a clock that starts at a fixed time and a captured log. The
// clock and folder are set on the process-wide device, so TearDown has to put the defaults back
// before the next test. Tests build services on the folder directly, and building a second one on
// it stands for a restart.
class NotificationService : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs in parallel apart. Clearing the folder first
        // removes what an earlier run with the same id may have left.
        folder = std::filesystem::temp_directory_path() /
                 ("mb-push-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Tests provoke warnings and errors on purpose; they are counted through the capture
        // instead of being printed.
        mb::log::SetStderr(false);
        // 09:00 UTC with an offset of nine hours is 18:00 local, so 12:30 of that day has already
        // passed.
        auto clock = std::make_unique<mb::device::TestClock>(At(2026, 12, 28, 9, 0, 0), hours{9});
        // The device takes ownership below, so the field is only a borrowed pointer, good for as
        // long as the device keeps this clock.
        this->clock = clock.get();
        mb::device::Device::Current().SetClock(std::move(clock));
        mb::device::Device::Current().SetDataFolder(folder);
    }
    void TearDown() override {
        mb::device::Device::Current().ResetToDefaults();
        mb::log::SetStderr(true);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path File() const { return folder / LocalNotifications::kFileName; }
    // A missing file gives an empty string, just as an empty file does.
    std::string FileText() const {
        std::stringstream text;
        text << std::ifstream(File()).rdbuf();
        return text.str();
    }
    // The time is local wall-clock time, not UTC; the service works out the instant from it.
    static LocalNotification Reminder(const std::string& title, TimePoint local) {
        LocalNotification n;
        n.title = title;
        n.text = "Drop, merge and beat your best score today!";
        n.smallIcon = "icon_0";
        n.largeIcon = "icon_1";
        n.fireTime = local;
        n.showInForeground = true;
        return n;
    }
    // Counts from the start of the test, so tests that provoke several messages compare with a
    // count taken before.
    int Count(mb::log::Level level) const {
        int n = 0;
        for (const auto& line : capture.Lines()) n += line.level == level;
        return n;
    }
    int Warnings() const { return Count(mb::log::Level::Warning); }
    int Errors() const { return Count(mb::log::Level::Error); }

    std::filesystem::path folder;
    mb::device::TestClock* clock = nullptr;
    mb::log::Capture capture;
};

// The times are local. At exactly 12:30:00 the answer is already the next day, and the step to the
// next day must carry over the ends of months and years.
TEST(ReminderTime, TheFirstReminderIsTheNextTwelveThirtyStrictlyAfterNow) {
    struct Case {
        TimePoint now;
        TimePoint first;
    } cases[] = {
        {At(2026, 6, 10, 12, 29, 59), At(2026, 6, 10, 12, 30, 0)},
        {At(2026, 6, 10, 12, 30, 0), At(2026, 6, 11, 12, 30, 0)},
        {At(2026, 6, 10, 12, 30, 1), At(2026, 6, 11, 12, 30, 0)},
        {At(2026, 6, 10, 0, 0, 0), At(2026, 6, 10, 12, 30, 0)},
        {At(2027, 1, 31, 23, 59, 0), At(2027, 2, 1, 12, 30, 0)},
        {At(2028, 2, 28, 23, 59, 0), At(2028, 2, 29, 12, 30, 0)},   // leap year
        {At(2026, 12, 31, 23, 59, 59), At(2027, 1, 1, 12, 30, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalNotifications::LocalIsoTime(CS_PushController::FirstReminderTime(c.now)),
                  LocalNotifications::LocalIsoTime(c.first))
            << "at " << LocalNotifications::LocalIsoTime(c.now);
}

TEST_F(NotificationService, TheScheduleSurvivesARestartWithEveryOption) {
    {
        // The inner block destroys this service before the file is read, so the second one can
        // know only what was saved.
        LocalNotifications service(folder, clock->UtcNow());
        mb::sdk::NotificationChannel channel;
        channel.id = "my_channel_id";
        channel.name = "ChannelName";
        channel.importance = 4;
        channel.vibrationPattern = {0, 250, 100};
        service.RegisterChannel(channel);
        channel.description = "Default Description";
        service.RegisterChannel(channel);  // the same id replaces
        LocalNotification n = Reminder("Your box is waiting!", At(2026, 12, 29, 12, 30, 0));
        // This value is above the signed 32-bit maximum, so it comes back unchanged only if it is
        // stored and read as unsigned.
        n.color = 0xFF00FF00u;
        n.sortKey = "a";
        EXPECT_EQ(service.Schedule(n, "my_channel_id"), 1);
        EXPECT_EQ(service.Schedule(Reminder("second", At(2026, 12, 30, 12, 30, 0)), "my_channel_id"), 2);
    }
    const json file = json::parse(FileText());
    EXPECT_EQ(file["notifications"][0]["fireTime"], "2026-12-29T12:30:00");
    // 1798547400 is 12:30 of that day read as UTC; taking off 9 * 3600 = 32400 seconds gives the
    // true instant. The file holds both the wall time and the instant.
    EXPECT_EQ(file["notifications"][0]["fireEpoch"], 1798547400 - 9 * 3600) << "12:30 at UTC+9 is 03:30 UTC";

    LocalNotifications again(folder, clock->UtcNow());
    const auto channels = again.Channels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].description, "Default Description");
    EXPECT_EQ(channels[0].vibrationPattern, (std::vector<int64_t>{0, 250, 100}));
    const auto scheduled = again.Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].notification.title, "Your box is waiting!");
    EXPECT_EQ(scheduled[0].notification.color, 0xFF00FF00u);
    EXPECT_EQ(scheduled[0].notification.sortKey, "a");
    EXPECT_EQ(LocalNotifications::LocalIsoTime(scheduled[1].notification.fireTime), "2026-12-30T12:30:00");
    EXPECT_EQ(again.Schedule(Reminder("third", At(2026, 12, 31, 12, 30, 0)), "my_channel_id"), 3) << "ids go on after a restart";
    EXPECT_EQ(again.ToJson(), json::parse(FileText())) << "the file is the state";
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(NotificationService, AFileItDidNotWriteIsRefusedOnceAndReplacedOnlyAtTheNextChange) {
    // The edited cases start from text the service itself produced, so what gets them refused is
    // the edit and not the rest of the file.
    const std::string valid = [&] {
        LocalNotifications service({}, clock->UtcNow());
        service.Schedule(Reminder("t", At(2026, 12, 29, 12, 30, 0)), "my_channel_id");
        return service.ToJson();
    }().dump();
    // Parses a fresh copy for each case, so edits do not add up.
    auto edited = [&](const std::function<void(json&)>& edit) {
        json j = json::parse(valid);
        edit(j);
        return j.dump();
    };
    // The cases go from broken syntax and wrong types to values that parse but cannot be right,
    // such as 30 February or an epoch too large for 64 bits. The duplicated reminder also gets
    // nextId 5, so that the repeated id is its fault; nextId 1 alone would hand out id 1 a second
    // time.
    const std::string damaged[] = {
        "",
        "{\"channels\": [",
        "[1, 2, 3]",
        "\xff\xfe{}",
        edited([](json& j) { j.erase("nextId"); }),
        edited([](json& j) { j["notifications"][0]["title"] = 7; }),
        edited([](json& j) { j["notifications"][0]["fireTime"] = "2026-02-30T12:30:00"; }),
        edited([](json& j) { j["notifications"][0]["fireEpoch"] = 1e300; }),
        edited([](json& j) { j["notifications"][0]["id"] = -1; }),
        edited([](json& j) { j["notifications"].push_back(j["notifications"][0]); j["nextId"] = 5; }),
        edited([](json& j) { j["nextId"] = 1; }),
        edited([](json& j) { j["channels"] = json::array({{{"identifier", "x"}}}); }),
        edited([](json& j) { j["notifications"] = json::object(); }),
    };
    for (const std::string& text : damaged) {
        std::ofstream(File(), std::ios::binary | std::ios::trunc) << text;
        const int before = Warnings();
        LocalNotifications service(folder, clock->UtcNow());
        EXPECT_TRUE(service.Scheduled().empty()) << text;
        EXPECT_TRUE(service.Channels().empty()) << text;
        // Thirty days on is past the reminder in the edited texts, so one wrongly loaded would
        // fall due here and could cause a write.
        service.ShowDue(clock->UtcNow() + days{30});
        EXPECT_EQ(Warnings() - before, 1) << "one warning for " << text;
        EXPECT_EQ(FileText(), text) << "reading leaves the file alone";
        // The schedule in memory is already empty, yet cancelling still has to write, or the
        // refused text would stay on disk.
        service.CancelAll();
        EXPECT_EQ(json::parse(FileText())["notifications"], json::array()) << "the next change writes an empty schedule";
    }

    // Something that is not a file at all: refused, and never followed into.
    std::filesystem::remove(File());
    // A directory in the file's place makes each save fail, which the calls below rely on.
    std::filesystem::create_directory(File());
    LocalNotifications service(folder, clock->UtcNow());
    EXPECT_TRUE(service.Scheduled().empty());
    EXPECT_THROW(service.Schedule(Reminder("t", At(2026, 12, 29, 12, 30, 0)), "my_channel_id"), std::runtime_error)
        << "a schedule that cannot be saved is not kept";
    EXPECT_TRUE(service.Scheduled().empty());
    const int errorsBefore = Errors();
    // Unlike Schedule, CancelAll does not throw when the save fails; it logs an error, and the
    // second failure in a row adds no other.
    service.CancelAll();
    service.CancelAll();
    EXPECT_EQ(Errors() - errorsBefore, 1) << "a disk that keeps failing is reported once";
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), LocalNotifications::kFileName) << "no temp file is left behind";
}

TEST_F(NotificationService, ADueReminderIsShownOnceAndOnlyWhenItFellDueDuringThisRun) {
    LocalNotifications service(folder, clock->UtcNow());  // 18:00 local
    // 12:30 on the 28th is five and a half hours before the service was made, so it counts as
    // missed and is not shown late.
    service.Schedule(Reminder("earlier run", At(2026, 12, 28, 12, 30, 0)), "my_channel_id");
    service.Schedule(Reminder("tomorrow", At(2026, 12, 29, 12, 30, 0)), "my_channel_id");
    service.Schedule(Reminder("after", At(2026, 12, 30, 12, 30, 0)), "my_channel_id");
    EXPECT_EQ(service.ShowDue(clock->UtcNow()), 0);

    // ShowDue takes UTC while reminders hold local time: 12:30 on the 29th is 03:30 UTC. The
    // checks below fix the edge: nothing one second earlier, shown at the exact second.
    const TimePoint tomorrow = clock->UtcFromLocal(At(2026, 12, 29, 12, 30, 0));
    EXPECT_EQ(service.ShowDue(tomorrow - seconds{1}), 0);
    EXPECT_EQ(service.ShowDue(tomorrow), 1);
    EXPECT_EQ(service.ShowDue(tomorrow + hours{1}), 0) << "shown once";
    const auto scheduled = service.Scheduled();
    EXPECT_FALSE(scheduled[0].shown) << "its time passed before the run began";
    EXPECT_TRUE(scheduled[1].shown);
    EXPECT_EQ(scheduled[1].shownBy, "recorded") << "a run without the desktop display only records it";
    EXPECT_FALSE(scheduled[2].shown);
    // The shown mark is saved as well, not just kept in memory.
    EXPECT_TRUE(json::parse(FileText())["notifications"][1]["shown"]);

    service.CancelAll();
    EXPECT_TRUE(service.Scheduled().empty()) << "cancel-all also removes the shown one";
}

TEST_F(NotificationService, WorkersAndTheMainThreadScheduleTogetherWithoutLosingOne) {
    LocalNotifications& service = LocalNotifications::Current();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&service, t] {
            for (int i = 0; i < 20; ++i) service.Schedule(Reminder("w" + std::to_string(t), At(2026, 12, 29, 12, 30, 0)), "c");
        });
    // Runs while the workers are still scheduling, so how many reminders survive differs from run
    // to run. The checks below hold for any interleaving.
    service.CancelAll();
    for (auto& w : workers) w.join();
    const json file = json::parse(FileText());
    std::set<int> ids;
    // The set drops repeats, so equal sizes mean that no id was given out twice.
    for (const json& r : file["notifications"]) ids.insert(r["id"].get<int>());
    EXPECT_EQ(ids.size(), file["notifications"].size()) << "every id is unique";
    EXPECT_EQ(file, service.ToJson()) << "the file holds the last state whole";
    // Four workers with 20 reminders each use ids 1 to 80, so the next is 81. Cancelling does not
    // turn the counter back, and a lost update would leave it lower.
    EXPECT_EQ(file["nextId"], 81);
}

} // namespace
