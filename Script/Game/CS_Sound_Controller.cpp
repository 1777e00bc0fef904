// Registers the manager's handle; its behaviour comes with its own feature.
#include "Script/Game/CS_Sound_Controller.h"

mb::engine::Ref<CS_Sound_Controller> CS_Sound_Controller::Sound_Controller;

void CS_Sound_Controller::Awake() { Sound_Controller = this; }
