// The score submission after a game over: the season best, the top-10 rewrite from the device,
// the summary values of DB_RankInfo and the callable for a first score, then the game-over panel.
#include "Script/CS_FirebaseController.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"

#include <optional>

using namespace mb;
using namespace mb::engine;
using mb::firebase::Snapshot;
using mb::firebase::Task;
using nlohmann::json;

namespace {

template <class T>
WaitUntil Completed(const Task<T>& task) {
    return WaitUntil{[task] { return task.IsCompleted(); }};
}

void SetLoading(bool shown) {
    if (CS_SceneController::SceneController && CS_SceneController::SceneController->panel_Loading)
        CS_SceneController::SceneController->panel_Loading->SetActive(shown);
}

constexpr const char* kReadFailed = "myScore_Month 불러오기 : 에러 데이터로드 실패 !! 다시 데이터 로드";
constexpr const char* kNoData = "데이터가 존재하지 않습니다. (최초 접속이므로 없어도 됨)";
// Compare-and-set attempts before a conditional write gives up to a busier writer.
constexpr int kConditionalAttempts = 5;

void LogRows(const std::vector<UserRanking>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) log::Info(std::to_string(i) + " : " + rows[i].UserName);
}

int IndexOfKey(const std::vector<UserRanking>& rows, const std::string& key) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Key == key) return static_cast<int>(i);
    return -1;
}

} // namespace

void CS_FirebaseController::NewRecordCheck() {
    if (!IsInternetConnected()) {
        ShowError("ScoreFail");
        return;
    }
    if (userID.empty()) {
        if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver_AfterNewRecordCheck();
        return;
    }
    SetLoading(true);
    StartSequence("CRT_CheckScoreCount", CRT_CheckScoreCount());
}

Sequence CS_FirebaseController::CRT_CheckScoreCount() {
    RankinfoAtPlayEnd = RankInfo{};
    const Task<Snapshot> read = DB_RankInfo.GetValueAsync();
    co_await Completed(read);
    if (read.IsFaulted()) {
        log::Info(kReadFailed);
        ShowError("ScoreFail");
        co_return;
    }
    const Snapshot& info = read.Result();
    if (info.Exists()) {
        // A summary value that is not an integer counts as absent.
        if (info.HasChild("Rank10Score")) RankinfoAtPlayEnd.Rank10Score = ReadInt32(info.Child("Rank10Score")).value_or(0);
        if (info.HasChild("ScoreCount")) RankinfoAtPlayEnd.ScoreCount = ReadInt32(info.Child("ScoreCount")).value_or(0);
    } else {
        log::Warning(kNoData);
    }
    co_await WaitForEndOfFrame{};
    StartSequence("CRT_CheckTop10", CRT_CheckTop10());
}

Sequence CS_FirebaseController::CRT_CheckTop10() {
    ScoreAtPlayEnd = UserScore{};
    const Task<Snapshot> bestRead = DB_UserScore.ChildKey(userID).GetValueAsync();
    co_await Completed(bestRead);
    if (bestRead.IsFaulted()) {
        log::Info(kReadFailed);
        ShowError("ScoreFail");
        co_return;
    }
    if (!bestRead.Result().Exists()) {
        log::Warning(kNoData);
    } else if (bestRead.Result().HasChild("Score")) {
        ScoreAtPlayEnd.Score = ReadInt32(bestRead.Result().Child("Score")).value_or(0);
    }
    co_await WaitForEndOfFrame{};

    CS_PlayController* play = CS_PlayController::PlayController.get();
    if (!play) {
        // The game scene went away under the submission: nobody is left to show the panel.
        SetLoading(false);
        co_return;
    }
    const int32_t L = ScoreAtPlayEnd.Score;
    const int32_t N = play->Score;
    const int32_t R10 = RankinfoAtPlayEnd.Rank10Score;
    int my_CurrentRank = -1;

    auto finish = [this, N] {
        if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver_AfterNewRecordCheck();
        ScoreAtPlayStart.Score = N;
        SetLoading(false);
    };
    if (N < L) {
        finish();
        co_return;
    }

    UserRanking myUserRanking;
    std::vector<UserRanking> UserScoreTop10List;
    bool b_IamInTop10 = false;
    Snapshot top10;
    if (N > R10) {
        const Task<Snapshot> read = DB_Top10.GetValueAsync();
        co_await Completed(read);
        if (read.IsFaulted()) {
            log::Info("DB_RankingScore_Top100 : 에러 데이터로드 실패 !! 다시 데이터 로드, 에러 메세지 및 다시 시도하기 버튼 표시 해야 함");
            ShowError("ScoreFail");
            co_return;
        }
        top10 = read.Result();
        log::Info("랭킹 10등의 데이터 받아옴");
        for (UserRanking& row : ReadTop10Rows(top10)) {
            log::Info(row.UserName + " : " + std::to_string(row.Score));
            if (row.Key == userID) {
                b_IamInTop10 = true;
                myUserRanking = row;
            }
            UserScoreTop10List.push_back(std::move(row));
        }

        auto writeOwnRow = [this, N] {
            const firebase::DatabaseReference own = DB_Top10.ChildKey(userID);
            own.Child("Score").SetValueAsync(N);
            own.Child("UserName").SetValueAsync(userName);
        };
        bool written = false;
        if (b_IamInTop10) {
            for (UserRanking& row : UserScoreTop10List)
                if (row.Key == userID) row.Score = N;
            SortByScore(UserScoreTop10List);
            LogRows(UserScoreTop10List);
            co_await WaitForEndOfFrame{};
            written = true;
        } else {
            const bool full = UserScoreTop10List.size() >= 10;
            if (full) log::Info(" 내 점수가 RankInfo의 Rank10Score 보다 높아서 Top10 등록 시도 ");
            myUserRanking = UserRanking{userID, userName, N, 0};
            UserScoreTop10List.push_back(myUserRanking);
            SortByScore(UserScoreTop10List);
            if (!full) LogRows(UserScoreTop10List);
            co_await WaitForEndOfFrame{};
            if (full) {
                log::Info("my_CurrentRank = " + std::to_string(my_CurrentRank));
                const int index = IndexOfKey(UserScoreTop10List, userID);
                if (index >= 0 && index < 10) {
                    log::Info("내가 Top10에 들게 되어 내 점수 등록");
                    writeOwnRow();
                    my_CurrentRank = index;
                    DB_RankInfo.Child("Rank10Score").SetValueAsync(UserScoreTop10List[9].Score);
                }
            } else {
                written = true;
            }
        }
        if (written) {
            log::Info(" 내가 이미 10등 안이거나 Top10이 아직 채워지지 않아서 내 점수를 Top10에 등록 ");
            writeOwnRow();
            if (UserScoreTop10List.size() >= 10) DB_RankInfo.Child("Rank10Score").SetValueAsync(UserScoreTop10List[9].Score);
        }

        // Trim: a row is removed only while it still holds what this submission read (or, for
        // the own row, what it just wrote), so a player who improved meanwhile stays.
        for (size_t i = 10; i < UserScoreTop10List.size(); ++i) {
            const UserRanking& row = UserScoreTop10List[i];
            log::Info("내가 Top10에 들어서 밀려나게 된 점수들 지우기 :  : " + row.UserName + " : " + std::to_string(row.Score));
            json expected;
            if (row.Key == userID) {
                expected = written || my_CurrentRank >= 0 ? json{{"Score", N}, {"UserName", userName}}
                                                           : top10.Child(row.Key).Value();
            } else {
                expected = top10.Child(row.Key).Value();
            }
            DB_Top10.ChildKey(row.Key).RunTransactionAsync(
                [expected](const json& current) -> std::optional<json> {
                    if (current.is_null() || current != expected) return std::nullopt;
                    return json(nullptr);
                },
                kConditionalAttempts);
        }
        const int own = IndexOfKey(UserScoreTop10List, userID);
        if (own >= 0 && own <= 9) {
            my_CurrentRank = own;
            log::Info("my_CurrentRank = " + std::to_string(own) + "  my_Score = " +
                      std::to_string(UserScoreTop10List[static_cast<size_t>(own)].Score));
            if (own == 0) {
                // Raised only while the stored top score is still lower, so a later write of a
                // lower score never replaces a higher one.
                DB_RankInfo.Child("Top1Score").RunTransactionAsync(
                    [N](const json& current) -> std::optional<json> {
                        if (current.is_number_integer() && current.get<int64_t>() >= N) return std::nullopt;
                        return json(N);
                    },
                    kConditionalAttempts);
            }
        }
    }

    DB_UserScore.ChildKey(userID).Child("Score").SetValueAsync(N);
    if (L == 0 && functions) {
        const bool realBuild = CS_GameInstance::GameInstance && CS_GameInstance::GameInstance->isRealBuild;
        const Task<json> call =
            functions->CallFunctionAsync(realBuild ? "increaseScoreCountTest" : "increaseScoreCountReal_Season2");
        co_await Completed(call);
        if (call.IsFaulted()) {
            log::Error("Firebase Functions 호출 중 오류 발생: " + call.Error());
        } else {
            const json& data = call.Result();
            log::Info("Firebase Functions 결과: " + (data.is_null() ? std::string() : data.is_string() ? data.get<std::string>() : data.dump()));
        }
    }
    co_await WaitForEndOfFrame{};
    finish();
}
