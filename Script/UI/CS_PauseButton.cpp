#include "Script/UI/CS_PauseButton.h"

#include "Script/CS_AdsController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "platform/engine/Engine.h"

void CS_PauseButton::Click_Button() {
    if (mb::engine::Time::timeScale() <= 0) return;
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->HideBanner();
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->PauseSound();
    mb::engine::Time::SetTimeScale(0);
}
