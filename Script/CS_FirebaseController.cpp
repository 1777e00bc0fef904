// The backend manager: the start-up chain from the dependency check to the game scene, and the
// score reads before each game. The submission after a game is in CS_FirebaseController_Score.cpp.
#include "Script/CS_FirebaseController.h"
#include "platform/sdk/AdWrapper.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_PushController.h"
#include "Script/CS_SceneController.h"
#include "Script/CustomIdGenerator.h"
#include "Script/MainThreadDispatcher.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_PercentRanking.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/settings/Settings.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <sstream>

using namespace mb;
using namespace mb::engine;
using mb::firebase::Snapshot;
using mb::firebase::Task;

Ref<CS_FirebaseController> CS_FirebaseController::FirebaseController;

namespace {

// The worker thread's answers reach the controller only while it lives.
std::mutex g_liveLock;
CS_FirebaseController* g_live = nullptr;

template <class Fn>
void WithLiveController(Fn&& fn) {
    std::lock_guard<std::mutex> hold(g_liveLock);
    if (g_live) fn(*g_live);
}

template <class T>
WaitUntil Completed(const Task<T>& task) {
    return WaitUntil{[task] { return task.IsCompleted(); }};
}

// A number as a person would write it back: 1e+39, 85.5, -100.
std::string Describe(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Remote values are text; these read them as the service's clients do (invariant culture:
// a dot for decimals, surrounding blanks allowed). False when the text is not such a number.
bool ParseDouble(std::string_view text, double* out) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc{} && end == text.data() + text.size();
}

bool ParseInt64(std::string_view text, int64_t* out) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc{} && end == text.data() + text.size();
}

bool IsBlank(const std::string& text) { return Trimmed(text).empty(); }

void SetLoading(bool shown) {
    if (CS_SceneController::SceneController && CS_SceneController::SceneController->panel_Loading)
        CS_SceneController::SceneController->panel_Loading->SetActive(shown);
}

// The first delay after a failed fetch, and the longest.
constexpr double kFirstRetryDelay = 0.5;
constexpr double kLongestRetryDelay = 30;

} // namespace

void CS_FirebaseController::Awake() {
    FirebaseController = this;
    // Start values from the settings, until the remote configuration gives the real ones (a
    // local run's remote configuration answers the same values, see App::SetUpServices).
    const auto& settings = settings::Settings::Current();
    SetBubbleSizePercent(settings.GetDouble("tuning.bubble_Size_Percent", bubble_Size_Percent), "settings");
    SetBubble7Interval(settings.GetDouble("tuning.bubble_7_Interval", bubble_7_Interval), "settings");
    std::lock_guard<std::mutex> hold(g_liveLock);
    g_live = this;
}

void CS_FirebaseController::OnDestroy() {
    std::lock_guard<std::mutex> hold(g_liveLock);
    if (g_live == this) g_live = nullptr;
}

void CS_FirebaseController::SetStep(std::string step) { startupStep_ = std::move(step); }

void CS_FirebaseController::ShowError(const std::string& code) {
    if (CS_SceneController::SceneController && CS_SceneController::SceneController->ErrorMessagePopup)
        CS_SceneController::SceneController->ErrorMessagePopup->refreshMessage(code);
}

// A size of 0 or less would give pieces no mass for the physics engine, a huge one an endless
// radius; both would stop the game, so the player keeps the size they had.
bool CS_FirebaseController::AllowedSizePercent(double percent) {
    return std::isfinite(percent) && percent >= kMinSizePercent && percent <= kMaxSizePercent;
}

bool CS_FirebaseController::AllowedInterval(double interval) {
    return std::isfinite(interval) && interval == std::floor(interval) && interval >= 0 && interval <= kMaxInterval;
}

bool CS_FirebaseController::SetBubbleSizePercent(double percent, std::string_view from) {
    if (!AllowedSizePercent(percent)) {
        log::Warning("bubble_Size_Percent from " + std::string(from) + " refused: " + Describe(percent) +
                     " is not a percent from " + Describe(kMinSizePercent) + " to " + Describe(kMaxSizePercent) +
                     "; keeping " + Describe(bubble_Size_Percent));
        return false;
    }
    bubble_Size_Percent = static_cast<float>(percent);
    return true;
}

bool CS_FirebaseController::SetBubble7Interval(double interval, std::string_view from) {
    if (!AllowedInterval(interval)) {
        log::Warning("bubble_7_Interval from " + std::string(from) + " refused: " + Describe(interval) +
                     " is not a whole number from 0 to " + Describe(kMaxInterval) + "; keeping " +
                     std::to_string(bubble_7_Interval));
        return false;
    }
    bubble_7_Interval = static_cast<int>(interval);
    return true;
}

bool CS_FirebaseController::IsInternetConnected() const {
    firebase::Backend* backend = Services::Get().backend;
    return backend && backend->IsReachable();
}

void CS_FirebaseController::EventLog_WithName(const std::string& name) {
    if (firebase::Backend* backend = Services::Get().backend) backend->LogEvent(name);
}

void CS_FirebaseController::EventLog_ShowInter() { EventLog_WithName("af_inters"); }
void CS_FirebaseController::EventLog_InterRequest() { EventLog_WithName("inter_attempt"); }
void CS_FirebaseController::EventLog_RewardRequest() { EventLog_WithName("reward_attempt"); }

void CS_FirebaseController::EventLog_ShowReward() {
    if (firebase::Backend* backend = Services::Get().backend) backend->LogEvent("af_rewarded", {{"reward type", "gain bomb"}});
}

void CS_FirebaseController::OnAdRevenuePaidEvent(const std::string&, const sdk::AdInfo& impressionData) {
    if (firebase::Backend* backend = Services::Get().backend)
        backend->LogEvent("ad_impression", {{"ad_platform", "AppLovin"},
                                            {"ad_source", impressionData.NetworkName},
                                            {"ad_unit_name", impressionData.AdUnitIdentifier},
                                            {"ad_format", impressionData.AdFormat},
                                            {"value", impressionData.Revenue},
                                            {"currency", "USD"}});
}

// ---- The backend's start -------------------------------------------------------------------

void CS_FirebaseController::InitFirebaseController() {
    firebase::Backend* backend = Services::Get().backend;
    if (!backend || initialized_) return;
    initialized_ = true;
    SetStep("dependencies");
    backend->SetPersistenceEnabled(false);
    _DatabaseReference = backend->RootReference();
    const CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (root && root->isRealBuild) {
        _DatabaseReference = _DatabaseReference.Child("_Test");
        _DatabaseReference_Ranking = _DatabaseReference;
    } else {
        _DatabaseReference_Ranking = _DatabaseReference.Child("_Season2");
    }
    DB_Users = _DatabaseReference.Child("DB_Users");
    DB_RankInfo = _DatabaseReference_Ranking.Child("DB_RankInfo");
    DB_UserScore = _DatabaseReference_Ranking.Child("DB_UserScore");
    DB_Top10 = _DatabaseReference_Ranking.Child("DB_Top10");
    auth = backend;
    backend->CheckAndFixDependenciesAsync([backend](firebase::DependencyStatus status) {
        // Worker thread.
        const bool available = status == firebase::DependencyStatus::Available;
        if (!available) {
            log::Error("Firebase 설정에 문제가 있습니다.");
            return;
        }
        WithLiveController([backend](CS_FirebaseController& controller) {
            controller.functions = backend;
            CS_PushController::InitializePush();
            controller.FetchRemoteConfig();
        });
    });
}

// ---- Remote configuration and the version gate ----------------------------------------------

void CS_FirebaseController::FetchRemoteConfig() {
    firebase::Backend* backend = Services::Get().backend;
    if (!backend) return;
    const bool realBuild = CS_GameInstance::GameInstance && CS_GameInstance::GameInstance->isRealBuild;
    // Worker thread from here on: each step continues where its answer arrived.
    auto fail = [](const std::string& why) {
        log::Error("FetchRemoteConfig에서 예외 발생: " + why);
        // Tried again after a growing delay rather than at once without end; the wait runs on
        // the main thread, so the worker is free for other requests meanwhile.
        MainThreadDispatcher::Execute([] {
            CS_FirebaseController* controller = FirebaseController.get();
            if (!controller) return;
            const double delay = std::min(kLongestRetryDelay, kFirstRetryDelay * std::pow(2.0, controller->fetchFailures_));
            ++controller->fetchFailures_;
            controller->StartSequence("CRT_RetryFetch", [](CS_FirebaseController* c, double wait) -> Sequence {
                co_await WaitForSeconds{wait};
                c->FetchRemoteConfig();
            }(controller, delay));
        });
    };
    backend->FetchRemoteConfigAsync().ContinueOnWorker([backend, realBuild, fail](const Task<firebase::Nothing>& fetched) {
        if (fetched.IsFaulted()) return fail(fetched.Error());
        backend->ActivateRemoteConfigAsync().ContinueOnWorker([backend, realBuild, fail](const Task<bool>& activated) {
            if (activated.IsFaulted()) return fail(activated.Error());
            const std::string sizeKey = realBuild ? "bubble_Size_Percent" : "bubble_Size_Percent_Test";
            const std::string intervalKey = realBuild ? "bubble_7_Interval" : "bubble_7_Interval_Test";
            double size = 0;
            const std::string sizeText = backend->GetRemoteConfigValue(sizeKey);
            if (!ParseDouble(sizeText, &size)) return fail(sizeKey + " \"" + sizeText + "\" is not a number");
            bool failed = false;
            WithLiveController([&](CS_FirebaseController& c) {
                c.SetBubbleSizePercent(static_cast<float>(size), "remote configuration");
                int64_t interval = 0;
                const std::string intervalText = backend->GetRemoteConfigValue(intervalKey);
                if (!ParseInt64(intervalText, &interval)) {
                    failed = true;
                    return fail(intervalKey + " \"" + intervalText + "\" is not an integer");
                }
                c.SetBubble7Interval(static_cast<int32_t>(static_cast<uint32_t>(interval)), "remote configuration");
                log::Info("bubble_Size_Percent : " + Describe(c.bubble_Size_Percent));
                log::Info("bubble_7_Interval : " + std::to_string(c.bubble_7_Interval));
            });
            if (failed) return;
            log::Info("Firebase Remote Config Fetched");
            MainThreadDispatcher::Execute([] {
                if (FirebaseController) FirebaseController->NeedUpdateCheck();
            });
        });
    });
}

int32_t CS_FirebaseController::VersionNumber(const std::string& version) {
    if (version.size() < 3) {
        log::Error("Version string is too short");
        return 0;
    }
    const std::string rest = version.substr(2);
    int32_t number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (error != std::errc{} || end != rest.data() + rest.size()) {
        log::Error("Failed to parse version to int");
        return 0;
    }
    log::Info("Parsed Version: " + std::to_string(number));
    return number;
}

void CS_FirebaseController::NeedUpdateCheck() {
    SetStep("versionGate");
    const std::string version = device::Device::Current().AppVersion();
    log::Info("Original Version: " + version);
    const int32_t current = VersionNumber(version);
    firebase::Backend* backend = Services::Get().backend;
    const std::string serviceText = backend ? backend->GetRemoteConfigValue("Service_Version") : "";
    int64_t service = 0;
    if (!ParseInt64(serviceText, &service)) {
        // Without a minimum version there is no gate to pass: the start-up goes no further.
        log::Error("Service_Version \"" + serviceText + "\" is not an integer; the start-up stops here");
        SetStep("stopped");
        return;
    }
    const int32_t serviceVersion = static_cast<int32_t>(static_cast<uint32_t>(service));
    log::Info("Service_Version = " + std::to_string(serviceVersion));
    log::Info("currentVersion = " + std::to_string(current));
    if (current < serviceVersion) {
        log::Info("Need Update 1");
        log::Info("Need Update 2");
        if (go_Panel_NeedUpdate) go_Panel_NeedUpdate->SetActive(true);
        log::Info("Need Update 3");
        log::Info(std::string("go_Panel_NeedUpdate : ") +
                  (go_Panel_NeedUpdate && go_Panel_NeedUpdate->activeSelf() ? "True" : "False"));
        SetStep("needUpdate");
        return;
    }
    GuestLogin();
}

void CS_FirebaseController::Click_Update() {
    const std::string prefix = settings::Settings::Current().GetString("links.storeUrl");
    if (prefix.empty()) {
        log::Warning("Click_Update: no store address in the settings");
        return;
    }
    device::Device::Current().OpenUrl(prefix + device::Device::Current().PackageId());
}

// ---- Sign-in, nickname, login time -----------------------------------------------------------

void CS_FirebaseController::GuestLogin() {
    log::Info("GuestLogin");
    if (!IsInternetConnected()) {
        ShowError("NetworkError");
        SetStep("stopped");
        return;
    }
    StartSequence("CRT_GuestLogin", CRT_GuestLogin());
}

Sequence CS_FirebaseController::CRT_GuestLogin() {
    SetStep("signIn");
    const Task<std::string> signIn = auth->SignInAnonymouslyAsync();
    co_await Completed(signIn);
    if (signIn.IsFaulted()) {
        log::Info("UID = " + auth->CurrentUserId());
        ShowError("NetworkError");
        SetStep("stopped");
        co_return;
    }
    userID = signIn.Result();
    log::Info("익명 로그인이 성공했습니다.");
    log::Info("사용자 ID: " + userID);
    StartSequence("CRT_NickNameCheck", CRT_NickNameCheck());

    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root) co_return;
    root->save_Common.count_Login += 1;
    root->Save_Common_F();
    const int32_t count = root->save_Common.count_Login;
    if (CS_AppsFlyerControeller::instance) CS_AppsFlyerControeller::instance->SendEventCheckIn("checkin", std::to_string(count));
    if (firebase::Backend* backend = Services::Get().backend) backend->LogEvent("checkin", {{"day", count}});
}

Sequence CS_FirebaseController::CRT_NickNameCheck() {
    SetStep("nickname");
    log::Info("CRT_AfterLogin");
    log::Info("DB_Users = " + DB_Users.ToString());
    const Task<Snapshot> read = DB_Users.ChildKey(userID).Child("NickName").GetValueAsync();
    co_await Completed(read);
    if (read.IsFaulted()) {
        log::Info("UID = " + userID);
        log::Info("DB_NickName : 에러 데이터로드 실패 !! 다시 데이터 로드");
        ShowError("NetworkError");
        SetStep("stopped");
        co_return;
    }
    if (read.Result().Exists()) userName = read.Result().ValueText();
    co_await WaitForEndOfFrame{};

    SetLoading(false);
    if (IsBlank(userName)) {
        log::Info("!NickNameExist");
        userName = "Player_" + CustomIdGenerator::GenerateUniqueId(10);
        co_await StartSequence("CRT_NickNameConfirm", CRT_NickNameConfirm(userName));
    }
    log::Info("NickNameExist : " + userName);
    StartSequence("CRT_LogiendTimeCheck", CRT_LogiendTimeCheck());
}

void CS_FirebaseController::Click_ChangeNickName() {
    log::Info("Click_ChangeNickName");
    const std::string typed = input_NickName ? input_NickName->text : std::string();
    if (IsBlank(typed)) {
        log::Info("Wrong Nick Name");
        ShowError("WrongNickName");
        return;
    }
    if (panel_NickNameInput) panel_NickNameInput->SetActive(false);
    StartSequence("CRT_NickNameConfirm", CRT_NickNameConfirm(typed));
    // The game-over view shows the new name at once, whatever the write's outcome.
    if (CS_PlayController* play = CS_PlayController::PlayController.get()) {
        if (play->UI_GameOver && play->UI_GameOver->percentRanking)
            for (ui::Text* label : play->UI_GameOver->percentRanking->text_Num)
                if (label) label->text = typed;
    }
}

Sequence CS_FirebaseController::CRT_NickNameConfirm(std::string new_NickName) {
    log::Info("CRT_NickNameConfirm");
    SetLoading(true);
    const Task<firebase::Nothing> write = DB_Users.ChildKey(userID).Child("NickName").SetValueAsync(new_NickName);
    co_await Completed(write);
    if (write.IsFaulted()) {
        log::Error("데이터 쓰기 실패: " + write.Error());
        ShowError("NetworkError");
        co_return;
    }
    userName = new_NickName;
    log::Info("데이터 쓰기 완료");
    b_NickNameChangeProgress = false;
}

Sequence CS_FirebaseController::CRT_LogiendTimeCheck() {
    SetStep("loginTime");
    const Task<Snapshot> read = DB_Users.ChildKey(userID).Child("TicketTime").GetValueAsync();
    co_await Completed(read);
    if (read.IsFaulted()) {
        log::Error("Failed to fetch LoginedTime from the database");
        ShowError("NetworkError");
        SetStep("stopped");
        co_return;
    }
    if (read.Result().Exists()) log::Info("LoginedTime from the database: " + read.Result().ValueText());
    co_await WaitForSeconds{1};
    SetLoading(true);
    if (FirebaseController) FirebaseController->RestartGame();
}

// ---- The scores before each game -------------------------------------------------------------

void CS_FirebaseController::RestartGame() {
    SetLoading(true);
    StartSequence("CRT_LoadMyScoreInfo", CRT_LoadMyScoreInfo());
}

Sequence CS_FirebaseController::CRT_LoadMyScoreInfo() {
    SetStep("scores");
    while (userID.empty()) co_await WaitForEndOfFrame{};

    const firebase::DatabaseReference marker = _DatabaseReference.Child("_Season2");
    const Task<Snapshot> markerRead = marker.GetValueAsync();
    co_await Completed(markerRead);
    if (markerRead.IsFaulted()) {
        log::Error("Error checking _Season2: " + markerRead.Error());
        SetStep("stopped");
        co_return;
    }
    if (markerRead.Result().Exists()) {
        log::Info("_Season2 already exists.");
    } else {
        log::Info("_Season2 does not exist. Creating...");
        const Task<firebase::Nothing> write = marker.SetValueAsync("Initial data for Season2");
        co_await Completed(write);
        if (write.IsFaulted()) log::Error("Error creating _Season2: " + write.Error());
    }

    ScoreAtPlayStart = UserScore{};
    const Task<Snapshot> best = DB_UserScore.ChildKey(userID).GetValueAsync();
    co_await Completed(best);
    if (best.IsFaulted()) {
        log::Info("myScore_Month 불러오기 : 에러 데이터로드 실패 !! 다시 데이터 로드");
        ShowError("NetworkError");
    } else if (!best.Result().Exists()) {
        log::Warning("데이터가 존재하지 않습니다. (최초 접속이므로 없어도 됨)");
    } else if (best.Result().HasChild("Score")) {
        if (auto score = ReadInt32(best.Result().Child("Score"))) ScoreAtPlayStart.Score = *score;
        else log::Warning("DB_UserScore Score is not an integer; counting 0");
    }
    co_await WaitForEndOfFrame{};

    Top1ScoreAtPlayStart = 0;
    const Task<Snapshot> rankInfo = DB_RankInfo.GetValueAsync();
    co_await Completed(rankInfo);
    if (rankInfo.IsFaulted()) {
        log::Info("myScore_Month 불러오기 : 에러 데이터로드 실패 !! 다시 데이터 로드");
        ShowError("NetworkError");
    } else if (rankInfo.Result().HasChild("Top1Score")) {
        if (auto top = ReadInt32(rankInfo.Result().Child("Top1Score"))) Top1ScoreAtPlayStart = *top;
        else log::Warning("DB_RankInfo Top1Score is not an integer; counting 0");
    } else {
        log::Warning("데이터가 존재하지 않습니다. (최초 접속이므로 없어도 됨)");
    }
    co_await WaitForEndOfFrame{};

    if (Top1ScoreAtPlayStart < ScoreAtPlayStart.Score) Top1ScoreAtPlayStart = ScoreAtPlayStart.Score;
    SetStep("game");
    if (CS_SceneController::SceneController) CS_SceneController::SceneController->LoadGame();
}
