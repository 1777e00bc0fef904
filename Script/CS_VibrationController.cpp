// Registers the manager's handle; its behaviour comes with its own feature.
#include "Script/CS_VibrationController.h"

mb::engine::Ref<CS_VibrationController> CS_VibrationController::instance;

void CS_VibrationController::Awake() { instance = this; }
