// The start-up from the backend's start to the game scene: a fresh install, a second start of the
// same install, the failures that end the start-up at each read, the remote configuration's
// retries and values, and the version gate.
#include "tests/account/AccountFixture.h"

#include "Script/MainThreadDispatcher.h"
#include "platform/device/Device.h"
#include "platform/firebase/Backend.h"
#include "platform/sdk/EventLog.h"

#include <fstream>

using nlohmann::json;

namespace {

class AccountStart : public AccountFixture {
protected:
    /// Starts a run whose local remote configuration answers `remote` for its keys.
    void StartWithRemote(const json& remote, std::vector<std::string> args = {}) {
        std::filesystem::create_directories(folder);
        const auto file = folder / "settings.test.json";
        std::ofstream(file) << json{{"firebase", {{"mode", "local"}, {"remoteConfig", remote}}}}.dump();
        args.insert(args.begin(), {"--settings", file.string()});
        Start(args);
    }
};

TEST_F(AccountStart, AFreshInstallSignsInNamesThePlayerAndReachesTheGame) {
    Start();
    ASSERT_GT(FramesUntil(InGame), 0) << "the start-up reaches the game scene by itself";
    const json account = last["account"];
    const std::string uid = account["userID"];
    ASSERT_FALSE(uid.empty());
    const std::string name = account["userName"];
    EXPECT_TRUE(IsGenerated(name, "Player_", 10)) << name;

    const json tree = last["database"];
    EXPECT_EQ(tree["DB_Users"][uid]["NickName"], name) << "the generated name is stored";
    EXPECT_EQ(tree["_Season2"], "Initial data for Season2") << "the season marker is written while absent";
    EXPECT_EQ(last["save"]["count_Login"], 1);

    // The chain's steps, in order.
    const std::vector<std::string> order = {"Firebase Remote Config Fetched", "Original Version: 1.10", "GuestLogin",
                                            "익명 로그인이 성공했습니다.", "CRT_AfterLogin", "!NickNameExist",
                                            "CRT_NickNameConfirm", "데이터 쓰기 완료", "NickNameExist : " + name,
                                            "_Season2 does not exist. Creating...", "CRT_LoadGame"};
    int previous = -1;
    for (const std::string& step : order) {
        const int at = LogIndex(step);
        EXPECT_GT(at, previous) << step;
        previous = std::max(previous, at);
    }
    EXPECT_EQ(CountLogs("데이터가 존재하지 않습니다. (최초 접속이므로 없어도 됨)"), 2) << "no best and no rank information yet";
    EXPECT_EQ(account["best"], 0);
    EXPECT_EQ(account["top1"], 0);

    // One "checkin" per sign-in, to analytics with the day and to attribution with its text.
    bool analytics = false;
    for (const json& line : mb::sdk::EventLog::ReadLines(folder / "analytics_events.jsonl"))
        analytics = analytics || (line["name"] == "checkin" && line["params"]["day"] == 1);
    EXPECT_TRUE(analytics);
    bool attribution = false;
    for (const json& line : mb::sdk::EventLog::ReadLines(folder / "appsflyer_events.jsonl"))
        attribution = attribution || line.dump().find("\"1\"") != std::string::npos;
    EXPECT_TRUE(attribution);

    // The same install starts again as the same player, with the stored name.
    Stop();
    logs.clear();
    Start();
    ASSERT_GT(FramesUntil(InGame), 0);
    EXPECT_EQ(last["account"]["userID"], uid);
    EXPECT_EQ(last["account"]["userName"], name);
    EXPECT_EQ(last["save"]["count_Login"], 2);
    EXPECT_EQ(CountLogs("!NickNameExist"), 0);
    EXPECT_EQ(CountLogs("_Season2 already exists."), 1);
}

TEST_F(AccountStart, EachFailedStepEndsTheStartUpAsItsPlayerSeesIt) {
    struct Case {
        const char* name;
        json hook;            // the backend command sent before the first frame
        const char* popup;    // the error popup shown, or null
        bool reachesGame;
        bool signedIn;
    };
    const Case cases[] = {
        {"sign-in fails", {{"failNext", "auth/signUp"}, {"count", 1}}, "NetworkError", false, false},
        {"nickname read fails", {{"failNext", "DB_Users/*/NickName"}, {"count", 1}}, "NetworkError", false, true},
        {"login time read fails", {{"failNext", "DB_Users/*/TicketTime"}, {"count", 1}}, "NetworkError", false, true},
        {"season marker read fails", {{"failNext", "_Season2"}, {"count", 1}}, nullptr, false, true},
        {"best read fails", {{"failNext", "_Season2/DB_UserScore/*"}, {"count", 1}}, "NetworkError", true, true},
        {"rank information read fails", {{"failNext", "_Season2/DB_RankInfo"}, {"count", 1}}, "NetworkError", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        Start();
        json hook = c.hook;
        hook["op"] = "backend";
        Send(hook);
        const int frames = FramesUntil(InGame, 600);
        EXPECT_EQ(frames > 0, c.reachesGame);
        if (c.popup) {
            // The popup may have been closed by the game's own load; the log keeps the code shown.
            EXPECT_TRUE(c.reachesGame || last["errorPopup"] == c.popup) << last["errorPopup"].dump();
        } else {
            EXPECT_TRUE(last["errorPopup"].is_null());
        }
        if (!c.reachesGame) {
            EXPECT_NE(last["activeScene"], "Scene_Game");
            EXPECT_EQ(last["account"]["step"], "stopped");
        }
        EXPECT_EQ(!last["account"]["userID"].get<std::string>().empty(), c.signedIn);
        EXPECT_EQ(last["save"]["count_Login"], c.signedIn ? 1 : 0) << "a login counts only when the sign-in succeeds";
        if (std::string(c.name) == "nickname read fails") {
            const json tree = last["database"];
            EXPECT_TRUE(tree.is_null() || !tree.contains("DB_Users")) << "nothing is written after a failed read";
        }
        if (std::string(c.name) == "season marker read fails") {
            EXPECT_TRUE(Showing(last, "panel_Loading")) << "the loading panel stays shown";
            EXPECT_TRUE(LoggedStartingWith("Error checking _Season2: "));
        }
        if (c.reachesGame) {
            EXPECT_EQ(last["account"]["best"], 0);
        }
        Stop();
        std::filesystem::remove_all(folder);
    }
}

TEST_F(AccountStart, OfflineAtTheVersionGateShowsTheNetworkErrorAndAsksForNoSignIn) {
    Start();
    auto fetchAsked = [this](const json&) {
        for (const std::string& r : Requests())
            if (r == "FETCH remoteconfig/fetch") return true;
        return false;
    };
    ASSERT_GT(FramesUntil(fetchAsked, 120), 0);
    // The fetch runs at the next frame's start; the network goes away right after it, before
    // the activated values reach the gate.
    mb::firebase::TestHooks* hooks = app->backend()->Hooks();
    MainThreadDispatcher::Execute([hooks] { hooks->SetOffline(true); });
    ASSERT_GT(FramesUntil([](const json& s) { return s["errorPopup"] == "NetworkError"; }, 120), 0);
    EXPECT_EQ(CountLogs("GuestLogin"), 1);
    for (const std::string& r : Requests()) EXPECT_EQ(r.find("auth/"), std::string::npos) << r;
    Frames(120);
    EXPECT_NE(Observe()["activeScene"], "Scene_Game");
}

TEST_F(AccountStart, AFailedFetchIsTriedAgainLaterAndLeadsToOneVersionCheck) {
    Start();
    Send({{"op", "backend"}, {"failNext", "remoteconfig/fetch"}, {"count", 3}});
    ASSERT_GT(FramesUntil(InGame), 0);
    int failures = 0;
    for (const auto& line : logs) failures += line.rfind("FetchRemoteConfig에서 예외 발생: ", 0) == 0;
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(CountLogs("Original Version: 1.10"), 1) << "exactly one update check";
    int fetches = 0;
    for (const std::string& r : Requests()) fetches += r == "FETCH remoteconfig/fetch";
    EXPECT_EQ(fetches, 4);
    // Waits of 0.5, 1 and 2 s lie between the four attempts.
    EXPECT_GE(last["clock"].get<double>(), 3.5);
}

TEST_F(AccountStart, RemoteTuningReachesThePiecesAndABadValueKeepsFetching) {
    StartWithRemote({{"bubble_Size_Percent_Test", "85.5"}, {"bubble_7_Interval_Test", "0"}});
    ASSERT_GT(FramesUntil(InGame), 0);
    EXPECT_EQ(last["account"]["bubble_Size_Percent"], 85.5);
    EXPECT_EQ(last["account"]["bubble_7_Interval"], 0);
    Stop();
    std::filesystem::remove_all(folder);

    logs.clear();
    StartWithRemote({{"bubble_7_Interval_Test", "2.5"}});
    EXPECT_EQ(FramesUntil(InGame, 300), -1) << "an interval with a fraction does not convert";
    EXPECT_EQ(CountLogs("Firebase Remote Config Fetched"), 0);
    EXPECT_GE(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& l) { return l.rfind("FetchRemoteConfig에서 예외 발생: ", 0) == 0; }),
              3);
}

TEST_F(AccountStart, TheVersionGateLetsEqualOrNewerVersionsThrough) {
    struct Case {
        const char* service;
        bool passes;
    };
    for (const Case& c : {Case{"9", true}, Case{"10", true}, Case{"11", false}}) {
        SCOPED_TRACE(c.service);
        logs.clear();
        StartWithRemote({{"Service_Version", c.service}});
        const int frames = FramesUntil(InGame, 400);
        EXPECT_EQ(frames > 0, c.passes);
        EXPECT_EQ(last["account"]["updatePanel"], !c.passes);
        bool signInAsked = false;
        for (const std::string& r : Requests()) signInAsked = signInAsked || r.find("auth/") != std::string::npos;
        EXPECT_EQ(signInAsked, c.passes) << "no sign-in behind the update panel";
        if (!c.passes) {
            EXPECT_EQ(LogIndex("Need Update 1") + 1, LogIndex("Need Update 2"));
            EXPECT_EQ(CountLogs("go_Panel_NeedUpdate : True"), 1);
        }
        Stop();
        std::filesystem::remove_all(folder);
    }
}

TEST(VersionNumber, ReadsTheDigitsAfterTheFirstTwoCharacters) {
    mb::log::SetStderr(false);
    const std::pair<const char*, int> cases[] = {{"1.23", 23}, {"1.05", 5}, {"1.9", 9}, {"2.0", 0},
                                                 {"1.2.3", 0}, {"10.4", 0}, {"7", 0},    {"", 0}};
    for (const auto& [version, number] : cases) EXPECT_EQ(CS_FirebaseController::VersionNumber(version), number) << version;
    mb::log::SetStderr(true);
}

} // namespace
