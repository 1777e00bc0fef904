// The forced game over and the dummy ranking data, for development builds only.
#include "Script/CS_CheatButtons.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Object.h"

void CS_CheatButtons::Awake() {
    if (CS_GameInstance::GameInstance && CS_GameInstance::GameInstance->isRealBuild) gameObject()->SetActive(false);
}

void CS_CheatButtons::Click_QuitGame() {
    if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver();
}

void CS_CheatButtons::Clikc_SetDummyData() {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->SetDummyData();
}
