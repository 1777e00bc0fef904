// The ads manager. Interstitial placements go straight on to their continuations at the end
// of the frame of the request; the continuations call back into the play screen (only while a
// game scene is loaded) or into the backend. Rewarded placements come with their feature.
#include "Script/CS_AdsController.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

using namespace mb;
using namespace mb::engine;

Ref<CS_AdsController> CS_AdsController::AdsController;

namespace {

void TimeUnpause() {
    if (CS_PlayController::PlayController) CS_PlayController::PlayController->Time_Unpause();
}

void UnpauseSound() {
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->UnpauseSound();
}

void RestartGame() {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->RestartGame();
}

} // namespace

void CS_AdsController::Awake() { AdsController = this; }

// Until the outside-SDK chain leads here, the ads manager starts itself once it is created.
void CS_AdsController::Start() { Init(); }

// The ad service stand-in has nothing to set up: its initialised notice comes in the next frame,
// on the main thread, as a real one would.
void CS_AdsController::Init() { StartSequence("CRT_InitializedNotice", CRT_InitializedNotice()); }

Sequence CS_AdsController::CRT_InitializedNotice() {
    co_await WaitForNextFrame{};
    OnInitialized();
}

void CS_AdsController::OnInitialized() {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->InitFirebaseController();
}

void CS_AdsController::ShowAds(const std::string& s_CalledType) {
    b_AdsPlaying = true;
    Time::SetTimeScale(1);
    string_AdsCalledType = s_CalledType;
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->PauseSound();
    AfterInterstitialClosed();
}

void CS_AdsController::ShowRewardAds(const std::string&) {}

void CS_AdsController::AfterInterstitialClosed() {
    if (!b_AdsPlaying) return;
    b_AdsPlaying = false;
    StartSequence("CRT_AfterInterstitialClosed", CRT_AfterInterstitialClosed());
}

Sequence CS_AdsController::CRT_AfterInterstitialClosed() {
    log::Info("AfterInterstitialClosed");
    co_await WaitForEndOfFrame{};

    if (CS_SceneController::SceneController && CS_SceneController::SceneController->panel_Loading)
        CS_SceneController::SceneController->panel_Loading->SetActive(false);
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
        // The new-animal popup's flying bomb goes here once that popup exists; nothing opens it.
        UnpauseSound();
    } else if (calledType == "LoadGame") {
        log::Info("After Ads : LoadGame");
    }
    // "BackToTitle" and unknown called types have no continuation.
}

void CS_AdsController::ShowBanner() {}

void CS_AdsController::HideBanner() {
    // There is no banner to hide on this platform; only the play screen's close button remains.
    if (CS_PlayController::PlayController && CS_PlayController::PlayController->panel_CloseBanner)
        CS_PlayController::PlayController->panel_CloseBanner->SetActive(false);
}
