// The ads manager. Interstitial placements go straight on to their continuations at the end
// of the frame of the request; rewarded placements wait up to 10 s of game time for the ad
// wrapper's video. The continuations call back into the play screen (only while a game scene
// is loaded) or into the backend. The paid-impression report is in CS_AdsController_Revenue.cpp.
#include "Script/CS_AdsController.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "Script/UI/InGame/CS_UI_NewAnimal.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/sdk/AdWrapper.h"

using namespace mb;
using namespace mb::engine;

Ref<CS_AdsController> CS_AdsController::AdsController;
std::mutex CS_AdsController::calledTypeMutex_;
std::string CS_AdsController::calledTypeSnapshot_;

namespace {

void TimeUnpause() {
    if (CS_PlayController::PlayController) CS_PlayController::PlayController->Time_Unpause();
}

void PauseSound() {
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->PauseSound();
}

void UnpauseSound() {
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->UnpauseSound();
}

void RestartGame() {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->RestartGame();
}

void ShowLoading(bool shown) {
    if (CS_SceneController::SceneController && CS_SceneController::SceneController->panel_Loading)
        CS_SceneController::SceneController->panel_Loading->SetActive(shown);
}

void SendEvent(const std::string& name) {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->EventLog_WithName(name);
    if (CS_AppsFlyerControeller::instance) CS_AppsFlyerControeller::instance->SendEventCheckIn(name, std::nullopt);
    log::Info("Log : " + name);
}

} // namespace

void CS_AdsController::Awake() {
    AdsController = this;
    b_AdsPlaying = false;
}

void CS_AdsController::OnDestroy() {
    // A report still running on its worker thread must not outlive the handles it reads.
    if (sdk::AdWrapper* wrapper = sdk::AdWrapper::IfExists()) {
        wrapper->SetRevenuePaidHandler(nullptr);
        wrapper->WaitForReports();
    }
}

// ---- Start-up ------------------------------------------------------------------------------

void CS_AdsController::Init() {
    Ref<CS_AdsController> self(this);
    sdk::AdWrapper& wrapper = sdk::AdWrapper::Current();
    wrapper.AddInitializedHandler([self] {
        if (self) self->OnInitialized();
    });
    // Every paid impression, once the wrapper is up; the report may run on a worker thread.
    wrapper.SetRevenuePaidHandler(&CS_AdsController::Log_AdRevenuePaidEvent);
    wrapper.Initialize();
}

void CS_AdsController::OnInitialized() {
    Ref<CS_AdsController> self(this);
    sdk::AdWrapper::Current().AddInterstitialClickedHandler([self] {
        if (self) self->onInterstitialClicked();
    });
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->InitFirebaseController();
    if (CS_AppsFlyerControeller::instance) CS_AppsFlyerControeller::instance->Initialize();
}

// ---- Interstitial placements ---------------------------------------------------------------

void CS_AdsController::StoreCalledType(const std::string& type) {
    string_AdsCalledType = type;
    std::lock_guard lock(calledTypeMutex_);
    calledTypeSnapshot_ = type;
}

std::string CS_AdsController::CalledTypeSnapshot() {
    std::lock_guard lock(calledTypeMutex_);
    return calledTypeSnapshot_;
}

void CS_AdsController::ShowAds(const std::string& s_CalledType) {
    b_AdsPlaying = true;
    Time::SetTimeScale(1);
    StoreCalledType(s_CalledType);
    PauseSound();
    AfterInterstitialClosed();
}

void CS_AdsController::onInterstitialClicked() { AfterInterstitialClosed(); }

void CS_AdsController::AfterInterstitialClosed() {
    if (!b_AdsPlaying) return;
    b_AdsPlaying = false;
    StartSequence("CRT_AfterInterstitialClosed", CRT_AfterInterstitialClosed());
}

Sequence CS_AdsController::CRT_AfterInterstitialClosed() {
    log::Info("AfterInterstitialClosed");
    co_await WaitForEndOfFrame{};

    ShowLoading(false);
    RunInterstitialContinuation(string_AdsCalledType);
    if (CS_GameInstance* root = CS_GameInstance::GameInstance.get()) {
        root->save_Common.b_NeedShowAds = false;
        root->Save_Common_F();
    }
}

void CS_AdsController::RunInterstitialContinuation(const std::string& calledType) {
    // Audio resumes only where the placement says so; the others leave it paused.
    if (calledType == "StartButton" || calledType == "Continue") {
        log::Info("After Ads : Continue");
        TimeUnpause();
        UnpauseSound();
    } else if (calledType == "GameOver") {
        if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver_AfterAds();
    } else if (calledType == "Retry" || calledType == "NewGame") {
        log::Info("After Ads : " + calledType);
        RestartGame();
    } else if (calledType == "Bonus_Bomb") {
        TimeUnpause();
        if (CS_UI_NewAnimal::instance) CS_UI_NewAnimal::instance->AfterAds_Bonus_Bomb();
        UnpauseSound();
    } else if (calledType == "BackToTitle") {
        log::Info("After Ads : BackToTitle");
        if (CS_SceneController::SceneController) CS_SceneController::SceneController->LoadTitle();
        // The title's music must be heard. The sound controller's resume would first restart the
        // game's music, which the switch stops a frame later, so only the global pause is lifted.
        audio::AudioListener::SetPause(false);
    } else if (calledType == "LoadGame") {
        log::Info("After Ads : LoadGame");
    }
    // Unknown called types have no continuation.
}

// ---- Rewarded placements -------------------------------------------------------------------

void CS_AdsController::ShowRewardAds(const std::string& s_CalledType) {
    b_AdsPlaying = true;
    log::Info("ShowRewardAds : " + s_CalledType);
    Time::SetTimeScale(1);
    const CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get();
    if (!backend || !backend->IsInternetConnected()) {
        if (CS_SceneController::SceneController && CS_SceneController::SceneController->ErrorMessagePopup)
            CS_SceneController::SceneController->ErrorMessagePopup->refreshMessage("NetworkError");
        // Nothing runs for this request, so nothing would ever clear the flag; left set, it
        // would keep loss of focus from pausing the game.
        b_AdsPlaying = false;
        return;
    }
    StoreCalledType(s_CalledType);
    const CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (root && root->AdsOff) {
        AfterRewardAds();
        return;
    }
    PauseSound();
    log::Info("CRT_ShowRewardAds");
    StartSequence("CRT_ShowRewardAds", CRT_ShowRewardAds());
}

Sequence CS_AdsController::CRT_ShowRewardAds() {
    log::Info("CRT_ShowAds");
    co_await WaitForEndOfFrame{};

    const GameTime t0 = Time::time();
    ShowLoading(true);
    log::Info("Checking for a rewarded video, waiting up to 10 s");
    sdk::AdWrapper& wrapper = sdk::AdWrapper::Current();
    bool available = wrapper.IsRewardedVideoAvailable();
    while (!available && Time::time() < t0 + kRewardWaitSeconds) {
        co_await WaitForSeconds{kRewardPollSeconds};
        available = wrapper.IsRewardedVideoAvailable();
    }

    // Past the 10 s the clock alone decides; at exactly 10 s only a video that is there is shown,
    // so the wrapper is never asked for one it does not have.
    if (Time::time() > t0 + kRewardWaitSeconds || !available) {
        log::Info("Ads wait 10s ");
        ShowLoading(false);
        TimeUnpause();
        UnpauseSound();
        AfterRewardAds();
        co_return;
    }
    log::Info("Ads Loaded");
    Ref<CS_AdsController> self(this);
    wrapper.ShowRewardedVideo([self](bool completed) {
        if (self) self->CompleteMethod(completed);
    });
}

void CS_AdsController::CompleteMethod(bool completed) {
    if (!b_AdsPlaying) return;
    audio::AudioSettings::ResetConfiguration();
    log::Info("AfterRewardAds");
    ShowLoading(false);
    TimeUnpause();
    UnpauseSound();
    if (!completed) {
        log::Info("AfterRewardAds : Not completed !!");
        b_AdsPlaying = false;
        return;
    }
    log::Info("AfterRewardAds : completed");
    if (CS_GameInstance* root = CS_GameInstance::GameInstance.get()) {
        root->save_Common.count_Ads_Reward += 1;
        root->Save_Common_F();
        if (root->save_Common.count_Ads_Reward == 10) SendEvent("ad_reward10");
        else if (root->save_Common.count_Ads_Reward == 5) SendEvent("ad_reward05");
    }
    AfterRewardAds();
}

void CS_AdsController::AfterRewardAds() { StartSequence("CRT_AfterRewardAds", CRT_AfterRewardAds()); }

Sequence CS_AdsController::CRT_AfterRewardAds() {
    co_await WaitForEndOfFrame{};

    log::Info("CRT_AfterRewardAds : " + string_AdsCalledType);
    if (string_AdsCalledType == "UseBomb") {
        log::Info("After Ads : UseBomb");
        if (CS_PlayController* play = CS_PlayController::PlayController.get()) {
            play->Bomb = 1;   // set, not added: the one video bomb of the game
            play->bomb_Added = true;
        }
        if (CS_UI_UseItem* item = CS_UI_UseItem::instance.get()) {
            item->RefreshAllBombCountNum();
            item->Open_SelectBlock_AfterAds();
        }
        StartSequence("CRT_BombGainMessage", CRT_BombGainMessage());
    }
    // "Bonus_1" and "Bonus_2" grant nothing.
    co_await WaitForEndOfFrame{};
    b_AdsPlaying = false;
}

Sequence CS_AdsController::CRT_BombGainMessage() {
    if (CS_UI_UseItem* item = CS_UI_UseItem::instance.get(); item && item->go_AddMark) item->go_AddMark->SetActive(false);
    co_await WaitForSeconds{2};
}

// ---- Banner and debugger -------------------------------------------------------------------

void CS_AdsController::ShowBanner() {}

void CS_AdsController::HideBanner() {
    sdk::AdWrapper::Current().HideBanner();
    if (CS_PlayController::PlayController && CS_PlayController::PlayController->panel_CloseBanner)
        CS_PlayController::PlayController->panel_CloseBanner->SetActive(false);
}

void CS_AdsController::ShowMaxDebugger() { sdk::AdWrapper::Current().ShowMediationDebugger(); }
