// The settings page's switches. Refreshing one has the side effects of its state, so opening
// the page with music on plays the current music again from its start.
#include "Script/UI/CS_SoundMusic_OnOff.h"

#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"

namespace {

bool* SavedFlag(CS_SoundMusic_OnOff::Kind kind) {
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root) return nullptr;
    switch (kind) {
    case CS_SoundMusic_OnOff::Kind::Sound: return &root->save_Common.SoundOn;
    case CS_SoundMusic_OnOff::Kind::Music: return &root->save_Common.MusicOn;
    case CS_SoundMusic_OnOff::Kind::Vibration: return &root->save_Common.VibrationOn;
    }
    return nullptr;
}

// The game-over chain stopped the music on purpose; the page opening over its panel must not
// bring it back.
bool GameOverShowing() {
    const CS_PlayController* play = CS_PlayController::PlayController.get();
    return play && play->UI_GameOver && play->UI_GameOver->gameObject()->activeInHierarchy();
}

} // namespace

CS_SoundMusic_OnOff::Kind CS_SoundMusic_OnOff::kind() const {
    if (isSoundButton) return Kind::Sound;
    if (isVibrationButton) return Kind::Vibration;
    return Kind::Music;
}

bool CS_SoundMusic_OnOff::IsOn() const {
    const bool* flag = SavedFlag(kind());
    return flag && *flag;
}

void CS_SoundMusic_OnOff::Start() { RefreshImages(); }

void CS_SoundMusic_OnOff::Click_Button() {
    bool* flag = SavedFlag(kind());
    if (!flag) return;
    *flag = !*flag;
    RefreshImages();
    CS_GameInstance::GameInstance->Save_Common_F();
}

void CS_SoundMusic_OnOff::RefreshImages() {
    const bool on = IsOn();
    if (image_OnOff) image_OnOff->sprite = on ? sprite_On : sprite_Off;
    CS_Sound_Controller* sound = CS_Sound_Controller::Sound_Controller.get();
    if (!sound) return;
    switch (kind()) {
    case Kind::Sound:
        if (!on) {
            if (sound->audioSource_SE) sound->audioSource_SE->Stop();
            if (sound->audioSource_SE_Loop) sound->audioSource_SE_Loop->Stop();
        }
        break;
    case Kind::Music:
        if (!on) {
            if (sound->audioSource_Bgm) sound->audioSource_Bgm->Stop();
        } else if (sound->audioSource_Bgm && !GameOverShowing()) {
            const mb::audio::ClipPtr current = sound->audioSource_Bgm->clip();
            sound->PlayBgm(current);
        }
        break;
    case Kind::Vibration:
        break;
    }
}
