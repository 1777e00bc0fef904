// The sound manager: music on one source, effects on three, and the one global audio pause.
// The saved switches are read at every call, so the settings page only has to flip them.
#include "Script/Game/CS_Sound_Controller.h"

#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"

#include <sstream>

mb::engine::Ref<CS_Sound_Controller> CS_Sound_Controller::Sound_Controller;

namespace {

// No application root means no saved record yet: nothing is allowed to sound.
bool SoundOn() { return CS_GameInstance::GameInstance && CS_GameInstance::GameInstance->save_Common.SoundOn; }
bool MusicOn() { return CS_GameInstance::GameInstance && CS_GameInstance::GameInstance->save_Common.MusicOn; }

// The game-over view sits on the object of panel_GameOver, and the panel shows exactly while
// that object is active.
bool GameOverShowing(const CS_PlayController& play) {
    const mb::engine::Ref<mb::engine::Object>& panel = play.panel_GameOver;
    return panel && panel->activeSelf();
}

// Floats print as the shortest plain text ("0", "1.5"), not as "0.000000".
std::string FloatText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

void CS_Sound_Controller::Awake() { Sound_Controller = this; }

void CS_Sound_Controller::PlayBgm(const mb::audio::ClipPtr& clip) {
    if (!audioSource_Bgm) return;
    // The clip is kept even with music off: the music toggle plays it when music comes back.
    audioSource_Bgm->SetClip(clip);
    if (MusicOn()) audioSource_Bgm->Play();
}

void CS_Sound_Controller::StopBgm() {
    if (audioSource_Bgm) audioSource_Bgm->Stop();
}

void CS_Sound_Controller::playSE(const mb::audio::ClipPtr& clip) {
    if (!SoundOn() || !audioSource_SE) return;
    audioSource_SE->PlayOneShot(clip);
}

void CS_Sound_Controller::playSE_Merge(const mb::audio::ClipPtr& clip) {
    if (!SoundOn() || !audioSource_Merge) return;
    if (audioSource_SE) audioSource_Merge->SetVolume(audioSource_SE->volume());
    audioSource_Merge->SetClip(clip);
    audioSource_Merge->Play();   // from the start, also when the last merge still sounds
}

void CS_Sound_Controller::PlaySE_Loop(const mb::audio::ClipPtr& clip) {
    if (!SoundOn() || !audioSource_SE_Loop) return;
    if (audioSource_SE) audioSource_SE_Loop->SetVolume(audioSource_SE->volume());
    audioSource_SE_Loop->SetClip(clip);
    audioSource_SE_Loop->Play();
}

void CS_Sound_Controller::PauseSound() {
    mb::audio::AudioListener::SetPause(true);
    mb::log::Info("Sound Paused At : " + FloatText(musicPausedTime));
}

void CS_Sound_Controller::UnpauseSound() {
    mb::audio::AudioListener::SetPause(false);
    if (!MusicOn()) return;
    // Without a play screen the resume is all: the title's music goes on where the pause left it
    // instead of starting over.
    const CS_PlayController* play = CS_PlayController::PlayController.get();
    if (!play || GameOverShowing(*play)) return;
    if (audioSource_Bgm) audioSource_Bgm->Play();
}
