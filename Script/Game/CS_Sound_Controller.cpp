// The sound manager. Its rules come with the sound feature; the operations are here so that
// callers can be written now.
#include "Script/Game/CS_Sound_Controller.h"

mb::engine::Ref<CS_Sound_Controller> CS_Sound_Controller::Sound_Controller;

void CS_Sound_Controller::Awake() { Sound_Controller = this; }
void CS_Sound_Controller::PlayBgm(const mb::audio::ClipPtr&) {}
void CS_Sound_Controller::StopBgm() {}
void CS_Sound_Controller::playSE(const mb::audio::ClipPtr&) {}
void CS_Sound_Controller::playSE_Merge(const mb::audio::ClipPtr&) {}
void CS_Sound_Controller::PlaySE_Loop(const mb::audio::ClipPtr&) {}
void CS_Sound_Controller::PauseSound() {}
void CS_Sound_Controller::UnpauseSound() {}
