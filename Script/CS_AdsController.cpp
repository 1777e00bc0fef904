// Registers the manager's handle; its behaviour comes with its own feature.
#include "Script/CS_AdsController.h"

mb::engine::Ref<CS_AdsController> CS_AdsController::AdsController;

void CS_AdsController::Awake() { AdsController = this; }
