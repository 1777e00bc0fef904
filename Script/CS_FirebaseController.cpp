// Registers the manager's handle; its behaviour comes with its own feature.
#include "Script/CS_FirebaseController.h"

mb::engine::Ref<CS_FirebaseController> CS_FirebaseController::FirebaseController;

void CS_FirebaseController::Awake() { FirebaseController = this; }
