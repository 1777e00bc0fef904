// The backend manager of the master scene: sign-in, nickname, remote tuning, the scores read
// before each game and the submission after it.
#pragma once

#include "Script/RankingRecords.h"
#include "platform/engine/Component.h"

#include <string>

class CS_FirebaseController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_FirebaseController> FirebaseController;

    float bubble_Size_Percent = 100;   // piece size in percent of the template size
    int bubble_7_Interval = 10;        // random pieces between two level-7 pieces; <= 0: never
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

protected:
    void Awake() override;
    void Start() override;

private:
    mb::engine::Sequence CRT_StartWithoutBackend();
};
