// The backend manager of the master scene: the backend's start, remote tuning and the version
// gate, anonymous sign-in, the nickname, the scores read before each game and the submission
// after it, and the estimated rank of the ranking panel.
#pragma once

#include "Script/RankingRecords.h"
#include "platform/engine/Component.h"
#include "platform/firebase/DatabaseReference.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mb::firebase { class Backend; }
namespace mb::ui { class InputField; }
namespace mb::sdk { struct AdInfo; }

class CS_FirebaseController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_FirebaseController> FirebaseController;

    // The two tuning values come from outside (settings, the driver, remote configuration):
    // read them freely, write them only through the setters below.
    float bubble_Size_Percent = 100;   // piece size in percent of the template size
    int bubble_7_Interval = 10;        // random pieces between two level-7 pieces; 0: never

    static constexpr double kMinSizePercent = 10;
    static constexpr double kMaxSizePercent = 2000;
    static constexpr double kMaxInterval = 1000000;

    mb::firebase::DatabaseReference _DatabaseReference;
    mb::firebase::DatabaseReference _DatabaseReference_Ranking;
    /// The backend's callable functions; set once the dependency check answers.
    mb::firebase::Backend* functions = nullptr;
    mb::firebase::DatabaseReference DB_Users;
    mb::firebase::DatabaseReference DB_RankInfo;
    mb::firebase::DatabaseReference DB_UserScore;
    mb::firebase::DatabaseReference DB_Top10;
    /// The backend's authentication.
    mb::firebase::Backend* auth = nullptr;
    std::string userID;
    std::string userName;
    mb::engine::Ref<mb::engine::Object> panel_NickNameInput;
    mb::ui::InputField* input_NickName = nullptr;
    bool b_NickNameChangeProgress = false;
    UserScore ScoreAtPlayStart;
    UserScore ScoreAtPlayEnd;
    RankInfo RankinfoAtPlayEnd;
    int32_t Top1ScoreAtPlayStart = 0;
    mb::engine::Ref<mb::engine::Object> go_Panel_NeedUpdate;

    /// Brings the backend up once per run; returns at once, the start-up follows from its answers.
    void InitFirebaseController();
    /// Whether the backend can be reached: the embedded one always (unless its offline hook is
    /// on), a remote one as its latest request found it.
    bool IsInternetConnected() const;
    /// Sends an analytics event without parameters.
    void EventLog_WithName(const std::string& name);
    /// Single analytics events of the ad flow that no placement sends today: "af_inters",
    /// "inter_attempt", "reward_attempt", and "af_rewarded" with "reward type" = "gain bomb".
    void EventLog_ShowInter();
    void EventLog_InterRequest();
    void EventLog_RewardRequest();
    void EventLog_ShowReward();
    /// The analytics event "ad_impression" of one paid ad impression; `adUnitId` is not used.
    /// Any thread: it touches only the backend's analytics.
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const mb::sdk::AdInfo& impressionData);

    /// One remote-configuration attempt; a failed one tries again after a growing delay.
    void FetchRemoteConfig();
    /// The version gate; main thread, through the dispatcher.
    void NeedUpdateCheck();
    /// The update panel's button: opens the store page.
    void Click_Update();
    /// Signs in after the version gate. Main thread.
    void GuestLogin();
    /// The nickname panel's confirm button. Main thread.
    void Click_ChangeNickName();
    /// Covers the screen and reads the scores for the next game, then loads the game scene.
    void RestartGame();
    /// After a game over: checks and submits the score, then hands over to the game-over panel.
    void NewRecordCheck();

    /// Developer tool: writes ten made-up top-10 rows, one per frame end, then the score count
    /// (CS_FirebaseController_Dummy.cpp). Refused with one error line unless DummyDataAllowed.
    void SetDummyData();
    /// Whether made-up rows may be written: the embedded local backend, a REST backend on a
    /// loopback address (the loopback server), or one the settings mark `firebase.testDatabase`.
    static bool DummyDataAllowed(std::string* why);
    /// Whether a database address names this machine: its host is 127.0.0.0/8 written as four
    /// decimal numbers, [::1] or "localhost"; any other form (user part, odd spelling) is not.
    static bool IsLoopbackAddress(std::string_view url);

    /// The estimated rank (from 0) of a season best outside the shown ten; -1 without a 10th score.
    static int FakeRank(int myScore, int top10Score, int scoreCount);
    /// The application's version number from its version string ("1.23" → 23; 0 when it does not
    /// parse), logging as the gate does.
    static int32_t VersionNumber(const std::string& version);

    /// Takes a piece size from outside when it is a finite percent from kMinSizePercent to
    /// kMaxSizePercent; otherwise logs one warning naming `from` and keeps the last good size.
    bool SetBubbleSizePercent(double percent, std::string_view from);
    /// Takes a level-7 interval from outside when it is a whole number from 0 (no level 7) to
    /// kMaxInterval; otherwise logs one warning naming `from` and keeps the last good interval.
    bool SetBubble7Interval(double interval, std::string_view from);
    /// The checks of the two setters, without the warning.
    static bool AllowedSizePercent(double percent);
    static bool AllowedInterval(double interval);

    /// Where the start-up chain stands, for the driver and tests ("" before the start).
    const std::string& StartupStep() const { return startupStep_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend struct FirebaseControllerProbe;

    void AfterDependencyCheck(bool available);
    void FetchAttempt();
    mb::engine::Sequence CRT_GuestLogin();
    mb::engine::Sequence CRT_NickNameCheck();
    mb::engine::Sequence CRT_NickNameConfirm(std::string new_NickName);
    mb::engine::Sequence CRT_LogiendTimeCheck();
    mb::engine::Sequence CRT_LoadMyScoreInfo();
    mb::engine::Sequence CRT_CheckScoreCount();
    mb::engine::Sequence CRT_CheckTop10();
    mb::engine::Sequence CRT_SendDummyData();
    void ShowError(const std::string& code);
    void SetStep(std::string step);

    std::string startupStep_;
    // Fetch attempts that failed in a row; sets the delay before the next one.
    int fetchFailures_ = 0;
    bool initialized_ = false;
};
