// Haptic presets, gated by the saved vibration switch.
#include "Script/CS_VibrationController.h"

#include "Script/CS_GameInstance.h"

mb::engine::Ref<CS_VibrationController> CS_VibrationController::instance;

void CS_VibrationController::Awake() { instance = this; }

void CS_VibrationController::Vibration(mb::haptics::Preset vibrationType) {
    if (!CS_GameInstance::GameInstance || !CS_GameInstance::GameInstance->save_Common.VibrationOn) return;
    mb::haptics::Haptics::Stop();
    mb::haptics::Haptics::Play(vibrationType);
}
