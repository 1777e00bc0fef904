// Haptic presets, gated by the saved vibration switch. The switch is read at every call, and
// nothing is kept here: the haptics layer owns the running pattern.
#include "Script/CS_VibrationController.h"

#include "Script/CS_GameInstance.h"

mb::engine::Ref<CS_VibrationController> CS_VibrationController::instance;

void CS_VibrationController::Awake() { instance = this; }

void CS_VibrationController::Vibration(mb::haptics::Preset vibrationType) {
    // With vibration off a pattern already running plays to its end.
    if (!CS_GameInstance::GameInstance || !CS_GameInstance::GameInstance->save_Common.VibrationOn) return;
    mb::haptics::Haptics::Stop();   // a new pattern always cuts off the previous one
    mb::haptics::Haptics::Play(vibrationType);
}
