// The backend manager of the master scene: sign-in, nickname, remote tuning, the scores read
// before each game and the submission after it.
#pragma once

#include "Script/RankingRecords.h"
#include "platform/engine/Component.h"

#include <string>
#include <string_view>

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
    std::string userID;
    std::string userName;
    UserScore ScoreAtPlayStart;
    UserScore ScoreAtPlayEnd;
    RankInfo RankinfoAtPlayEnd;
    int32_t Top1ScoreAtPlayStart = 0;

    /// After a game over: checks and submits the score, then hands over to the game-over panel.
    void NewRecordCheck();
    /// Reads the scores for the next game, then loads the game scene.
    void RestartGame();
    /// Whether the backend can be reached.
    bool IsInternetConnected() const;
    /// Sends an analytics event without parameters.
    void EventLog_WithName(const std::string& name);

    /// Takes a piece size from outside when it is a finite percent from kMinSizePercent to
    /// kMaxSizePercent; otherwise logs one warning naming `from` and keeps the last good size.
    bool SetBubbleSizePercent(double percent, std::string_view from);
    /// Takes a level-7 interval from outside when it is a whole number from 0 (no level 7) to
    /// kMaxInterval; otherwise logs one warning naming `from` and keeps the last good interval.
    bool SetBubble7Interval(double interval, std::string_view from);

protected:
    void Awake() override;
    void Start() override;

private:
    mb::engine::Sequence CRT_StartWithoutBackend();
};
