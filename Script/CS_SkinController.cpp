// Applying a skin. The face tables themselves come with the pieces.
#include "Script/CS_SkinController.h"

#include "Script/CS_GameInstance.h"

mb::engine::Ref<CS_SkinController> CS_SkinController::instance;

void CS_SkinController::Awake() { instance = this; }

void CS_SkinController::ChangeSkin(const std::string& skinName) {
    (void)skinName;
    if (CS_GameInstance::GameInstance) CS_GameInstance::GameInstance->Save_Common_F();
}
