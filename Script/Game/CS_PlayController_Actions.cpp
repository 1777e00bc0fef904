// The play screen's actions: pause and resume of game time, the continue button, a new game,
// giving up and leaving, the ranking button.
#include "Script/Game/CS_PlayController.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_FirebaseController.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/Ranking/CS_Ranking_Panel.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

using namespace mb;
using mb::engine::Time;

void CS_PlayController::Time_Pause() {
    log::Info("Time_Pause");
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->HideBanner();
    Time::SetTimeScale(0);
}

void CS_PlayController::Time_Unpause() {
    log::Info("Time_Unpause");
    if (panel_Pause) panel_Pause->SetActive(false);
    Time::SetTimeScale(1);
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->ShowBanner();
}

void CS_PlayController::Click_ContinueButton() {
    if (PlayController) PlayController->Time_Unpause();
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->UnpauseSound();
}

void CS_PlayController::Click_OpenRanking() { StartSequence("CRT_Click_OpenRanking", CRT_Click_OpenRanking()); }

mb::engine::Sequence CS_PlayController::CRT_Click_OpenRanking() {
    CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get();
    auto nickNameOffered = [] {
        const CS_GameInstance* root = CS_GameInstance::GameInstance.get();
        return !root || root->save_Common.b_NickName;
    };
    if (!nickNameOffered() && backend) {
        backend->b_NickNameChangeProgress = true;
        if (backend->panel_NickNameInput) backend->panel_NickNameInput->SetActive(true);
    }
    while (CS_FirebaseController::FirebaseController && CS_FirebaseController::FirebaseController->b_NickNameChangeProgress)
        co_await mb::engine::WaitForSeconds{0.1};
    if (!nickNameOffered()) {
        CS_GameInstance::GameInstance->save_Common.b_NickName = true;
        CS_GameInstance::GameInstance->Save_Common_F();
    }
    if (CS_SceneController::SceneController && CS_SceneController::SceneController->RankingPanel)
        CS_SceneController::SceneController->RankingPanel->OpenRanking();
}

void CS_PlayController::RestartGame() {
    if (CS_SceneController::SceneController && CS_SceneController::SceneController->panel_Loading)
        CS_SceneController::SceneController->panel_Loading->SetActive(true);
    log::Info("NewGame");
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->RestartGame();
}

void CS_PlayController::RestartGameAfterGivingUp() {
    Time::SetTimeScale(1);
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->ShowAds("Retry");
}

void CS_PlayController::ExitGame() {
    log::Info("Button Click ExitGame");
    Time::SetTimeScale(1);
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->ShowAds("BackToTitle");
}
