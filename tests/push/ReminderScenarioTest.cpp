// The daily reminders in a whole headless run, driven as the game gets them: the driver's focus
// and pause notices on the real master and game scenes, the local clock standing at the moment
// of interest, the schedule read back from the driver's state.
#include "tests/account/AccountFixture.h"

#include "platform/device/Device.h"
#include "platform/sdk/LocalNotifications.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

using nlohmann::json;
using mb::device::TimePoint;
using namespace std::chrono;

namespace {

constexpr const char* kFocusFalse = "Push OnApplicationFocus : False";
constexpr const char* kFocusTrue = "Push OnApplicationFocus : True";

TimePoint At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return TimePoint{sys_days{year{y} / month{mo} / day{d}}.time_since_epoch() + hours{h} + minutes{mi} + seconds{s}};
}

class Reminders : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        // A run starts early in 2026; each case moves the clock on to the moment it needs.
        auto owned = std::make_unique<mb::device::TestClock>(At(2026, 1, 5, 10, 0, 0), hours{1});
        clock = owned.get();
        mb::device::Device::Current().SetClock(std::move(owned));
    }
    void TearDown() override {
        AccountFixture::TearDown();
        mb::device::Device::Current().ResetToDefaults();
        if (oldTz) ::setenv("TZ", oldTz->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    /// Starts the run and plays until the play screen shows.
    void StartToGame() {
        Start();
        ASSERT_GT(FramesUntil(InGame), 0) << "the start-up reaches the game scene";
        ASSERT_GT(FramesUntil([](const json& s) { return s["notifications"]["channels"].size() == 1; }), 0)
            << "the push set-up has registered the channel";
    }
    /// Posts a focus or pause notice as the window would and runs the frame that delivers it.
    void Focus(bool value) {
        Send({{"op", "focus"}, {"value", value}});
        Frames(1);
        Observe();
    }
    void Pause(bool value) {
        Send({{"op", "pause"}, {"value", value}});
        Frames(1);
        Observe();
    }
    void SetLocal(TimePoint local) { clock->Set(clock->UtcFromLocal(local)); }
    json Scheduled() { return Observe()["notifications"]["notifications"]; }
    static std::string FireTime(const json& reminder) { return reminder["fireTime"]; }

    mb::device::TestClock* clock = nullptr;
    std::optional<std::string> oldTz = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(Reminders, LosingFocusDuringPlaySchedulesSevenDailyRemindersAtTheNextTwelveThirty) {
    StartToGame();
    EXPECT_EQ(CountLogs("InitializePush"), 1);
    EXPECT_TRUE(Scheduled().empty());

    struct Case {
        TimePoint now;
        const char* first;
        const char* seventh;
    } cases[] = {
        {At(2026, 7, 14, 12, 29, 59), "2026-07-14T12:30:00", "2026-07-20T12:30:00"},
        {At(2026, 7, 14, 12, 30, 0), "2026-07-15T12:30:00", "2026-07-21T12:30:00"},
        {At(2027, 1, 31, 23, 59, 0), "2027-02-01T12:30:00", "2027-02-07T12:30:00"},
    };
    for (const Case& c : cases) {
        SetLocal(c.now);
        logs.clear();
        Focus(false);
        const json scheduled = Scheduled();
        ASSERT_EQ(scheduled.size(), 7u) << mb::sdk::LocalNotifications::LocalIsoTime(c.now);
        EXPECT_EQ(FireTime(scheduled[0]), c.first);
        EXPECT_EQ(FireTime(scheduled[6]), c.seventh);
        for (size_t i = 1; i < 7; ++i)
            EXPECT_EQ(scheduled[i]["fireEpoch"].get<int64_t>() - scheduled[i - 1]["fireEpoch"].get<int64_t>(), 86400)
                << "one a day";
        EXPECT_EQ(CountLogs(kFocusFalse), 1);
        Pause(true);
        EXPECT_EQ(Scheduled().size(), 7u) << "going to the background keeps them";
        Pause(false);
        EXPECT_TRUE(Scheduled().empty()) << "coming back cancels them";
        EXPECT_EQ(CountLogs("CancelAllNotifications"), 1);
    }

    const json reminder = [&] {
        Focus(false);
        return Scheduled()[0];
    }();
    EXPECT_EQ(reminder["title"], "Your box is waiting!");
    EXPECT_EQ(reminder["text"], "Drop, merge and beat your best score today!");
    EXPECT_EQ(reminder["channel"], "my_channel_id");
    EXPECT_EQ(reminder["smallIcon"], "icon_0");
    EXPECT_EQ(reminder["largeIcon"], "icon_1");
    EXPECT_EQ(reminder["showInForeground"], true);
    EXPECT_EQ(reminder["repeatInterval"], 0);
    for (const char* off : {"style", "number", "groupAlertBehaviour", "customTimestamp", "color"}) EXPECT_EQ(reminder[off], 0) << off;
    for (const char* off : {"shouldAutoCancel", "usesStopwatch", "groupSummary", "showTimestamp"}) EXPECT_EQ(reminder[off], false) << off;
    for (const char* off : {"group", "sortKey", "intentData", "bigPicture"}) EXPECT_EQ(reminder[off], "") << off;
}

TEST_F(Reminders, TwoLossesAddFourteenAGainOnlyLogsAndAResumeRemovesEvenShownOnes) {
    StartToGame();
    SetLocal(At(2026, 9, 1, 8, 0, 0));
    logs.clear();
    Focus(false);
    Focus(true);
    EXPECT_EQ(CountLogs(kFocusTrue), 1);
    EXPECT_EQ(Scheduled().size(), 7u) << "a gain neither adds nor removes";
    Focus(false);
    const json scheduled = Scheduled();
    ASSERT_EQ(scheduled.size(), 14u);
    int atFirst = 0;
    for (const json& r : scheduled) atFirst += FireTime(r) == "2026-09-01T12:30:00";
    EXPECT_EQ(atFirst, 2) << "two at each of the seven times";

    // The first two fall due while the game runs in the background: recorded, not shown, headless.
    SetLocal(At(2026, 9, 1, 12, 30, 5));
    Frames(2);
    int shown = 0;
    for (const json& r : Scheduled()) {
        if (!r["shown"].get<bool>()) continue;
        ++shown;
        EXPECT_EQ(r["shownBy"], "recorded");
    }
    EXPECT_EQ(shown, 2);
    Pause(false);
    EXPECT_TRUE(Scheduled().empty());
    EXPECT_TRUE(json::parse(std::ifstream(folder / mb::sdk::LocalNotifications::kFileName))["notifications"].empty())
        << "the file agrees";
}

TEST_F(Reminders, OutsideTheGameSceneAFocusChangeNeitherLogsNorSchedules) {
    Start();
    // During the start-up, before the game scene is there.
    Frames(1);
    Focus(false);
    Focus(true);
    ASSERT_GT(FramesUntil(InGame), 0);
    EXPECT_EQ(CountLogs(kFocusFalse) + CountLogs(kFocusTrue), 0);

    // Back on the title screen, the game scene gone.
    Send({{"op", "click"}, {"name", "Click_PauseButton"}});
    Frames(2);
    Send({{"op", "click"}, {"name", "ExitGame"}});
    ASSERT_GT(FramesUntil([](const json& s) { return s["activeScene"] == "Scene_Title" && !Has(s["scenes"], "Scene_Game"); }), 0);
    logs.clear();
    Focus(false);
    Frames(2);
    EXPECT_EQ(CountLogs(kFocusFalse), 0);
    EXPECT_TRUE(Scheduled().empty());
}

TEST_F(Reminders, TheStartUpClearsAnEarlierRunsRemindersAndRegistersTheChannel) {
    // What a previous run left: one reminder and an old channel record.
    std::filesystem::create_directories(folder);
    {
        mb::sdk::LocalNotifications earlier(folder, At(2025, 12, 1, 0, 0, 0));
        mb::sdk::LocalNotification n;
        n.title = "old";
        n.fireTime = At(2026, 1, 1, 12, 30, 0);
        earlier.Schedule(n, "my_channel_id");
    }
    StartToGame();
    const json state = Observe()["notifications"];
    EXPECT_TRUE(state["notifications"].empty()) << "cancelled at start";
    ASSERT_EQ(state["channels"].size(), 1u);
    EXPECT_EQ(state["channels"][0], (json{{"identifier", "my_channel_id"},
                                         {"name", "ChannelName"},
                                         {"description", "Default Description"},
                                         {"importance", 4},
                                         {"group", ""},
                                         {"canBypassDnd", false},
                                         {"canShowBadge", false},
                                         {"enableLights", false},
                                         {"enableVibration", false},
                                         {"vibrationPattern", json::array()},
                                         {"lockScreenVisibility", 0}}));
    EXPECT_LT(LogIndex("InitializePush"), LogIndex("CancelAllNotifications"));
}

TEST_F(Reminders, ADamagedScheduleFileNeitherStopsThePlayNorLosesTheNextReminders) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / mb::sdk::LocalNotifications::kFileName) << "{\"channels\": 3, \"notifications\": [";
    StartToGame();
    int refusals = 0;
    for (const std::string& line : logs) refusals += line.find("notification schedule") != std::string::npos;
    EXPECT_EQ(refusals, 1) << "refused with one warning";
    SetLocal(At(2026, 9, 1, 8, 0, 0));
    Focus(false);
    EXPECT_EQ(Scheduled().size(), 7u);
    EXPECT_EQ(json::parse(std::ifstream(folder / mb::sdk::LocalNotifications::kFileName))["notifications"].size(), 7u);
}

TEST_F(Reminders, AcrossADaylightSavingChangeEachReminderStillFiresAtTwelveThirtyLocal) {
    // Central European time: summer time begins on 2026-03-29 at 02:00.
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    clock->FollowSystemZone();
    StartToGame();
    SetLocal(At(2026, 3, 26, 18, 0, 0));
    Focus(false);
    const json scheduled = Scheduled();
    ASSERT_EQ(scheduled.size(), 7u);
    EXPECT_EQ(FireTime(scheduled[0]), "2026-03-27T12:30:00");
    for (const json& r : scheduled) {
        const std::time_t at = r["fireEpoch"].get<std::time_t>();
        std::tm local{};
        ASSERT_TRUE(::localtime_r(&at, &local));
        EXPECT_EQ(local.tm_hour * 100 + local.tm_min, 1230) << FireTime(r);
    }
    EXPECT_EQ(scheduled[2]["fireEpoch"].get<int64_t>() - scheduled[1]["fireEpoch"].get<int64_t>(), 23 * 3600)
        << "the day the clocks go forward is an hour short";
}

TEST_F(Reminders, PushEventsOnlyLogAndNeverTheToken) {
    StartToGame();
    logs.clear();
    Send({{"op", "push"}, {"token", "tok-SECRET-123"}});
    Send({{"op", "push"}, {"from", "/topics/weekly"}, {"data", {{"kind", "ranking"}}}});
    Observe();
    EXPECT_EQ(CountLogs("Received a push registration token"), 1);
    EXPECT_EQ(CountLogs("Received a new message from: /topics/weekly"), 1);
    for (const std::string& line : logs) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;

    for (const json& bad : {json{{"op", "push"}}, json{{"op", "push"}, {"token", "a"}, {"from", "b"}},
                            json{{"op", "push"}, {"from", 3}}, json{{"op", "push"}, {"from", "x"}, {"data", {{"k", 1}}}}})
        EXPECT_FALSE(driver->Handle(bad.dump())["ok"].get<bool>()) << bad.dump();
}

} // namespace
