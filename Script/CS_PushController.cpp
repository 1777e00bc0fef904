// Registers the manager's handle; its behaviour comes with its own feature.
#include "Script/CS_PushController.h"

mb::engine::Ref<CS_PushController> CS_PushController::PushController;

void CS_PushController::Start() { PushController = this; }

void CS_PushController::InitializePush() {}
