// The ranking panel's reads and rows, and the week's countdown.
#include "Script/UI/Ranking/CS_Ranking_Panel.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_SceneController.h"
#include "Script/LocalizedText.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "Script/UI/Ranking/CS_Ranking_Slide.h"
#include "platform/device/Device.h"
#include "platform/firebase/Backend.h"
#include "platform/firebase/DatabaseReference.h"
#include "platform/log/Log.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <cstdint>
#include <optional>

mb::engine::Ref<CS_Ranking_Panel> CS_Ranking_Panel::instance;

namespace {

using mb::firebase::Snapshot;
using mb::firebase::Task;

constexpr const char* kReadFailedNickName = "DB_NickName : 에러 데이터로드 실패 !! 다시 데이터 로드";
constexpr const char* kNoData = "데이터가 존재하지 않습니다. (최초 접속이므로 없어도 됨)";

// Absent, empty or only white space (the Unicode spaces a pasted name may carry included).
bool IsBlank(const std::string& text) {
    static const char* const kWide[] = {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                        "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            ++i;
            continue;
        }
        // U+2000 to U+200A.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            static_cast<unsigned char>(text[i + 2]) >= 0x80 && static_cast<unsigned char>(text[i + 2]) <= 0x8A) {
            i += 3;
            continue;
        }
        bool wide = false;
        for (const char* space : kWide) {
            const std::string s(space);
            if (text.compare(i, s.size(), s) == 0) {
                i += s.size();
                wide = true;
                break;
            }
        }
        if (!wide) return false;
    }
    return true;
}

// One read of a node; a reference the controller never set counts as a failed read.
std::optional<Task<Snapshot>> Read(const mb::firebase::DatabaseReference& node) {
    if (!node.IsValid()) return std::nullopt;
    return node.GetValueAsync();
}

bool Failed(const std::optional<Task<Snapshot>>& task) { return !task || task->IsFaulted(); }

// Built outside the awaited expression: with GCC 12 a lambda made inside it was destroyed twice.
template <class T>
mb::engine::WaitUntil Completed(const Task<T>& task) {
    return mb::engine::WaitUntil{[task] { return task.IsCompleted(); }};
}

} // namespace

void CS_Ranking_Panel::Awake() {
    instance = this;
    // Built shown so that the panel registers itself at once; it starts closed.
    gameObject()->SetActive(false);
}

void CS_Ranking_Panel::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void CS_Ranking_Panel::ShowNetworkError() {
    CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (scenes && scenes->ErrorMessagePopup) scenes->ErrorMessagePopup->refreshMessage("NetworkError");
}

void CS_Ranking_Panel::OpenRanking() {
    CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get();
    if (!backend || !backend->IsInternetConnected()) {
        ShowNetworkError();
        return;
    }
    CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (scenes && scenes->panel_Loading) scenes->panel_Loading->SetActive(true);
    gameObject()->SetActive(true);
    if (go_Ranking_Popup) go_Ranking_Popup->SetActive(false);
    if (scrollRect) scrollRect->SetVerticalNormalizedPosition(1);
    StartSequence("CRT_OpenRanking", CRT_OpenRanking());
}

mb::engine::Sequence CS_Ranking_Panel::CRT_OpenRanking() {
    _FBC = CS_FirebaseController::FirebaseController;
    if (!_FBC) {
        ShowNetworkError();
        co_return;
    }

    if (IsBlank(_FBC->userID)) {
        mb::log::Info("랭킹 오픈하려는데 로그인이 안되어 있어서 로그인 먼저 함 ");
        mb::firebase::Backend* auth = _FBC->auth;
        std::optional<Task<std::string>> signIn;
        if (auth) {
            signIn = auth->SignInAnonymouslyAsync();
            co_await Completed(*signIn);
        }
        if (!_FBC) co_return;
        if (!signIn || signIn->IsFaulted()) {
            mb::log::Info("UID = " + (auth ? auth->CurrentUserId() : std::string()));
            mb::log::Info(kReadFailedNickName);
            ShowNetworkError();
            co_return;
        }
        _FBC->userID = signIn->Result();
        mb::log::Info("익명 로그인이 성공했습니다.");
        mb::log::Info("사용자 ID: " + _FBC->userID);

        const auto nickName = Read(_FBC->DB_Users.ChildKey(_FBC->userID).Child("NickName"));
        if (nickName) {
            co_await Completed(*nickName);
        }
        if (!_FBC) co_return;
        if (Failed(nickName)) {
            mb::log::Info("UID = " + _FBC->userID);
            mb::log::Info(kReadFailedNickName);
            ShowNetworkError();
        } else if (nickName->Result().Exists()) {
            const std::string text = nickName->Result().ValueText();
            if (!IsBlank(text)) _FBC->userName = text;
        }
        co_await mb::engine::WaitForEndOfFrame{};
        if (!_FBC) co_return;
    }

    myUserScore = UserScore{};
    {
        const auto best = Read(_FBC->DB_UserScore.ChildKey(_FBC->userID));
        if (best) {
            co_await Completed(*best);
        }
        if (!_FBC) co_return;
        if (Failed(best)) {
            mb::log::Info("myScore_Month 불러오기 : 에러 데이터로드 실패 !! 다시 데이터 로드");
            ShowNetworkError();
        } else if (!best->Result().Exists()) {
            mb::log::Warning(kNoData);
        } else if (best->Result().HasChild("Score")) {
            if (const auto score = ReadInt32(best->Result().Child("Score"))) myUserScore.Score = *score;
        }
    }
    co_await mb::engine::WaitForEndOfFrame{};
    if (!_FBC) co_return;

    Rankinfo = RankInfo{};
    {
        const auto info = Read(_FBC->DB_RankInfo);
        if (info) {
            co_await Completed(*info);
        }
        if (!_FBC) co_return;
        if (Failed(info)) {
            mb::log::Info("DB_RankInfo 불러오기 : 에러 데이터로드 실패 !! 다시 데이터 로드");
            ShowNetworkError();
        } else if (!info->Result().Exists()) {
            mb::log::Warning(kNoData);
        } else {
            const Snapshot& node = info->Result();
            if (node.HasChild("Rank10Score"))
                if (const auto value = ReadInt32(node.Child("Rank10Score"))) Rankinfo.Rank10Score = *value;
            if (node.HasChild("ScoreCount"))
                if (const auto value = ReadInt32(node.Child("ScoreCount"))) Rankinfo.ScoreCount = *value;
        }
    }
    co_await mb::engine::WaitForEndOfFrame{};
    if (!_FBC) co_return;

    StartSequence("CRT_LoadTop10", CRT_LoadTop10(RankType::day));
}

mb::engine::Sequence CS_Ranking_Panel::CRT_LoadTop10(RankType type) {
    (void)type;   // the board is weekly whatever the period
    std::vector<UserRanking> list;
    if (!_FBC) co_return;
    const auto top10 = Read(_FBC->DB_Top10);
    if (top10) {
        co_await Completed(*top10);
    }
    if (!_FBC) co_return;
    if (Failed(top10)) {
        mb::log::Info("DB_RankingScore_Top100 : 에러 데이터로드 실패 !! 다시 데이터 로드, 에러 메세지 및 다시 시도하기 버튼 표시 해야 함");
        ShowNetworkError();
    } else {
        mb::log::Info("랭킹 10등의 데이터 받아옴");
        for (UserRanking& row : ReadTop10Rows(top10->Result())) {
            if (row.Score < 1) continue;
            mb::log::Info(row.UserName + " : " + std::to_string(row.Score));
            list.push_back(std::move(row));
        }
    }
    SortByScore(list);
    co_await mb::engine::WaitForEndOfFrame{};
    if (!_FBC) co_return;

    int32_t runScore = 0;
    int rank = -1;
    int ownRank = -1;
    int32_t ownScore = -1;
    for (size_t i = 0; i < 10 && i < rankingSlide_Top10.size(); ++i) {
        CS_Ranking_Slide* row = rankingSlide_Top10[i];
        if (!row) continue;
        if (list.size() <= i) {
            row->gameObject()->SetActive(false);
            continue;
        }
        row->gameObject()->SetActive(true);
        const UserRanking& entry = list[i];
        if (entry.Score != runScore) {
            rank = static_cast<int>(i);
            runScore = entry.Score;
        }
        if (entry.Key == _FBC->userID) {
            row->mySlideType = RankingSlideType::Mine_Top10;
            ownScore = entry.Score;
            ownRank = rank;
        } else {
            row->mySlideType = RankingSlideType::Top10;
        }
        row->RefreshText(rank, entry.UserName, entry.Score);
    }
    if (ownRank < 0) {
        ownScore = myUserScore.Score;
        ownRank = CS_FirebaseController::FakeRank(ownScore, Rankinfo.Rank10Score, Rankinfo.ScoreCount);
    }
    if (rankkingSlide_Mine) {
        if (IsBlank(_FBC->userName)) {
            rankkingSlide_Mine->gameObject()->SetActive(false);
        } else {
            rankkingSlide_Mine->gameObject()->SetActive(true);
            rankkingSlide_Mine->RefreshText(ownRank, _FBC->userName, ownScore);
        }
    }
    if (text_RemainTime) text_RemainTime->text = CalculateTimeUntilNextSundayMidnight();

    CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (scenes && scenes->panel_Loading) scenes->panel_Loading->SetActive(false);
    if (go_Ranking_Popup) go_Ranking_Popup->SetActive(true);
}

mb::device::TimePoint CS_Ranking_Panel::GetNextSundayMidnight(mb::device::TimePoint currentDate) {
    using namespace std::chrono;
    const sys_days day = floor<days>(currentDate);
    const unsigned weekday = std::chrono::weekday(day).c_encoding();   // Sunday 0
    return time_point_cast<mb::device::TimePoint::duration>(day + days(7 - weekday));
}

std::string CS_Ranking_Panel::CalculateTimeUntilNextSundayMidnight() {
    using namespace std::chrono;
    const mb::device::TimePoint now = mb::device::Device::Current().GetClock().UtcNow();
    const auto left = duration_cast<minutes>(GetNextSundayMidnight(now) - now);
    const int64_t total = left.count();
    return std::to_string(total / (24 * 60)) + GetLocalizedText("Day") + " " + std::to_string(total / 60 % 24) +
           GetLocalizedText("Hour") + " " + std::to_string(total % 60) + GetLocalizedText("Minute");
}
