// Rewarded placements in a real run: a video watched to its end, one closed early, none within
// 10 s of game time, the request offline and with the build switch AdsOff; and the continuation
// of each rewarded called type.
#include "tests/ads/AdsRun.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

const json kVideo = {{"rewarded", {{"videoSeconds", 3}, {"loadSeconds", 0.5}}}, {"countryCode", "KR"},
                     {"adUnits", {{"rewarded", "unit-r"}}}};

class RewardedAds : public AdsRun {
protected:
    void Boot(const json& sdk = kVideo, std::vector<std::string> args = {}) {
        StartWith(sdk, args);
        ASSERT_TRUE(UntilGame());
        ASSERT_TRUE(CS_PlayController::PlayController);
        logs.clear();
    }
    CS_PlayController& Play() { return *CS_PlayController::PlayController; }
    /// Requests `type` as a button of the play screen would, then runs until its video shows.
    void RequestUntilVideo(const std::string& type) {
        Ads().ShowRewardAds(type);
        for (int n = 0; n < 120 && !Look()["ads"]["videoShowing"]; ++n) Frames(1);
        ASSERT_TRUE(last["ads"]["videoShowing"]);
        Frames(1);   // the panel follows the video in the runner's next update
        Look();
    }
    /// Runs until the placement has ended (its flag cleared).
    void UntilDone(int frames = 900) {
        for (int n = 0; n < frames && Look()["ads"]["adsPlaying"]; ++n) Frames(1);
        EXPECT_FALSE(last["ads"]["adsPlaying"]);
    }
    int Saved(const char* field) { return Look()["save"][field].get<int>(); }
    int Events(const std::string& name) {
        int n = 0;
        for (const auto& line : Lines("analytics_events.jsonl")) n += line["name"] == name;
        for (const auto& line : ServiceLines("AppsFlyer")) n += line.value("event", "") == name;
        return n;
    }
};

TEST_F(RewardedAds, CompletedVideoGrantsTheBombAndIsCounted) {
    Boot();
    Play().Bomb = 3;
    RequestUntilVideo("UseBomb");
    EXPECT_TRUE(last["objects"].dump().find("panel_RewardedVideo") != std::string::npos) << "the video panel shows";
    EXPECT_TRUE(last["audio"]["paused"]);
    EXPECT_EQ(last["ads"]["calledType"], "UseBomb");
    Send({{"op", "screenshot"}, {"path", (folder / "video.png").string()}});

    Send({{"op", "ads"}, {"video", "finish"}});
    UntilDone();
    EXPECT_EQ(Play().Bomb, 1) << "set, not added";
    EXPECT_TRUE(Play().bomb_Added);
    EXPECT_EQ(Saved("count_Ads_Reward"), 1);
    EXPECT_FALSE(last["audio"]["paused"]);
    EXPECT_EQ(last["timeScale"], 1);
    EXPECT_TRUE(last["objects"].dump().find("panel_RewardedVideo") == std::string::npos);
    for (const char* line : {"ShowRewardAds : UseBomb", "CRT_ShowRewardAds", "CRT_ShowAds", "Ads Loaded", "AfterRewardAds",
                             "AfterRewardAds : completed", "CRT_AfterRewardAds : UseBomb", "After Ads : UseBomb"})
        EXPECT_GE(LogIndex(line), 0) << line;
    EXPECT_LT(LogIndex("Ads Loaded"), LogIndex("AfterRewardAds : completed"));
}

TEST_F(RewardedAds, EachRewardedCalledTypeRunsItsContinuation) {
    // The interstitial called types have their table in tests/scenes/AdsPlacementTest.cpp.
    struct Row {
        const char* type;
        bool bomb;   // the bomb reward
    };
    Boot();
    int counted = 0;
    for (const Row& row : std::vector<Row>{{"UseBomb", true}, {"Bonus_1", false}, {"Bonus_2", false}, {"usebomb", false}}) {
        SCOPED_TRACE(row.type);
        Play().Bomb = 0;
        Play().bomb_Added = false;
        logs.clear();
        RequestUntilVideo(row.type);
        Send({{"op", "ads"}, {"video", "finish"}});
        UntilDone();
        EXPECT_EQ(Saved("count_Ads_Reward"), ++counted) << "every completed video is counted";
        EXPECT_GE(LogIndex(std::string("CRT_AfterRewardAds : ") + row.type), 0);
        EXPECT_EQ(Play().Bomb, row.bomb ? 1 : 0);
        EXPECT_EQ(Play().bomb_Added, row.bomb);
        EXPECT_EQ(LogIndex("After Ads : UseBomb") >= 0, row.bomb) << "names are compared exactly";
        Frames(130);   // past the bomb message's 2 s and the next video's load
    }
}

TEST_F(RewardedAds, VideoWatchedToItsEndByTheCountdownCompletes) {
    Boot();
    RequestUntilVideo("Bonus_1");
    EXPECT_EQ(last["texts"]["text_RewardedVideoCountdown"], "3");
    Frames(200);   // 3 s of the video and the continuation's two frame ends
    UntilDone();
    EXPECT_EQ(Saved("count_Ads_Reward"), 1);
    EXPECT_GE(LogIndex("CRT_AfterRewardAds : Bonus_1"), 0);
    EXPECT_EQ(LogIndex("After Ads : UseBomb"), -1) << "Bonus_1 grants nothing";
}

TEST_F(RewardedAds, FifthAndTenthCompletionsSendTheirEventsOnce) {
    Boot();
    struct Row {
        int before;
        const char* event;   // nullptr: none
    };
    for (const Row& row : std::vector<Row>{{3, nullptr}, {4, "ad_reward05"}, {9, "ad_reward10"}, {10, nullptr}}) {
        SCOPED_TRACE(row.before);
        Root().save_Common.count_Ads_Reward = row.before;
        const int fives = Events("ad_reward05"), tens = Events("ad_reward10");
        const bool five = row.event && std::string(row.event) == "ad_reward05";
        const bool ten = row.event && std::string(row.event) == "ad_reward10";
        logs.clear();
        RequestUntilVideo("Bonus_2");
        Send({{"op", "ads"}, {"video", "finish"}});
        UntilDone();
        // Analytics writes on the backend's worker: wait (bounded) for the event to land.
        for (int n = 0; row.event && n < 500 && Events(row.event) - (five ? fives : tens) < 2; ++n) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(Saved("count_Ads_Reward"), row.before + 1);
        EXPECT_EQ(Events("ad_reward05") - fives, five ? 2 : 0) << "analytics and attribution";
        EXPECT_EQ(Events("ad_reward10") - tens, ten ? 2 : 0);
        EXPECT_EQ(LogIndex("Log : ad_reward05") >= 0, five);
        EXPECT_EQ(LogIndex("Log : ad_reward10") >= 0, ten);
    }
}

TEST_F(RewardedAds, ClosedEarlyGrantsNothing) {
    Boot();
    RequestUntilVideo("UseBomb");
    Send({{"op", "click"}, {"name", "Click_CloseRewardedVideo"}});
    UntilDone(10);
    EXPECT_EQ(Play().Bomb, 0);
    EXPECT_FALSE(Play().bomb_Added);
    EXPECT_EQ(Saved("count_Ads_Reward"), 0);
    EXPECT_GE(LogIndex("AfterRewardAds : Not completed !!"), 0);
    EXPECT_EQ(LogIndex("CRT_AfterRewardAds : UseBomb"), -1);
    EXPECT_FALSE(last["audio"]["paused"]);
    EXPECT_EQ(last["timeScale"], 1);
    EXPECT_TRUE(last["objects"].dump().find("\"panel_Loading\"") == std::string::npos);
}

TEST_F(RewardedAds, NoVideoWithinTenSecondsGrantsTheRewardWithoutAskingForOne) {
    Boot();
    Send({{"op", "ads"}, {"videoAvailable", false}});
    Frames(1);
    Ads().ShowRewardAds("UseBomb");
    // The polls land on exactly 10 s of game time: that is the time-out too, not a show.
    Frames(598);
    Look();
    EXPECT_EQ(LogIndex("Ads wait 10s "), -1) << "not before the 10 s";
    Frames(5);
    Look();
    EXPECT_GE(LogIndex("Ads wait 10s "), 0);
    EXPECT_EQ(LogIndex("Ads Loaded"), -1);
    UntilDone();
    EXPECT_EQ(Play().Bomb, 1);
    EXPECT_TRUE(Play().bomb_Added);
    EXPECT_EQ(Saved("count_Ads_Reward"), 0) << "nothing counted";
    EXPECT_FALSE(last["audio"]["paused"]);
    EXPECT_TRUE(last["objects"].dump().find("\"panel_Loading\"") == std::string::npos);
    for (const json& line : Lines("max_events.jsonl")) {
        EXPECT_NE(line["call"], "showRewarded");
        EXPECT_NE(line["call"], "showRewardedFailed") << "the wrapper is never asked for a missing video";
    }
}

TEST_F(RewardedAds, OfflineRequestShowsNetworkErrorAndLetsFocusLossPauseAgain) {
    Boot();
    Ads().ShowAds("LoadGame");   // a stored called type that the offline request keeps
    Frames(2);
    Send({{"op", "backend"}, {"offline", true}});
    Ads().ShowRewardAds("UseBomb");
    Frames(1);
    json state = Look();
    EXPECT_EQ(state["errorPopup"], "NetworkError");
    EXPECT_EQ(state["ads"]["calledType"], "LoadGame");
    EXPECT_FALSE(state["ads"]["adsPlaying"]) << "cleared, so focus handling works again";
    EXPECT_FALSE(state["ads"]["videoShowing"]);
    Send({{"op", "click"}, {"name", "Click_Button_OK"}});
    Frames(1);
    Send({{"op", "focus"}, {"value", false}});
    Frames(1);
    EXPECT_EQ(Look()["timeScale"], 0) << "loss of focus pauses the game";
    EXPECT_GE(LogIndex("Show the pause page"), 0);
}

TEST_F(RewardedAds, AdsOffGrantsAtTheEndOfTheFrameWithoutAVideo) {
    Boot(kVideo, {"--switch", "AdsOff=true"});
    ASSERT_TRUE(Root().AdsOff);
    const bool audioPaused = mb::audio::AudioListener::pause();
    Ads().ShowRewardAds("UseBomb");
    EXPECT_EQ(Play().Bomb, 0) << "not within the request";
    Frames(1);
    EXPECT_EQ(Play().Bomb, 1);
    EXPECT_EQ(mb::audio::AudioListener::pause(), audioPaused) << "no audio pause";
    Frames(1);
    const json state = Look();
    EXPECT_FALSE(state["ads"]["adsPlaying"]);
    EXPECT_EQ(state["save"]["count_Ads_Reward"], 0);
    EXPECT_EQ(LogIndex("CRT_ShowRewardAds"), -1);
    EXPECT_TRUE(state["objects"].dump().find("\"panel_Loading\"") == std::string::npos);
}

} // namespace
