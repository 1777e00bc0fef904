// The back key. A page it opens leaves the audio playing. Closing a page that loss of focus or
// the pause button opened (the audio pause holds) resumes the audio as the continue button does,
// else the player would come back to a silent game with no way to hear it again but the menu.
#include "Script/CS_BackButtonController.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/CS_Panel_Settings.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"

using namespace mb::engine;

namespace {

// The popups that close with a button of their own, top-most first: the master canvas draws over
// the game's, and the prompt over its thank-you panel. The first one showing, or nullptr.
Object* TopClosablePopup() {
    const CS_SceneController* scenes = CS_SceneController::SceneController.get();
    const CS_PlayController* play = CS_PlayController::PlayController.get();
    CS_AskReivew* prompt = play ? play->askReivewPopup : nullptr;
    Object* const popups[] = {
        scenes ? scenes->panel_MoreGamesPopup.get() : nullptr,
        prompt ? prompt->gameObject() : nullptr,
        prompt ? prompt->go_Panel_ThanksForReview.get() : nullptr,
    };
    for (Object* popup : popups) {
        if (popup && popup->activeInHierarchy()) return popup;
    }
    return nullptr;
}

} // namespace

void CS_BackButtonController::Update() {
    if (Input::GetKeyDown(Key::Back)) BackButton();
}

void CS_BackButtonController::BackButton() {
    // A popup over everything closes first, as its close button would, and nothing else happens.
    if (Object* popup = TopClosablePopup()) {
        popup->SetActive(false);
        return;
    }
    CS_PlayController* play = CS_PlayController::PlayController.get();
    if (!play) {
        if (go_Panel_Quit) go_Panel_Quit->SetActive(!go_Panel_Quit->activeSelf());
        return;
    }
    if (play->UI_GameOver && play->UI_GameOver->gameObject()->activeSelf()) return;
    if (play->panel_Pause && play->panel_Pause->activeSelf()) {
        const bool audioPaused = mb::audio::AudioListener::pause();
        play->Time_Unpause();
        play->panel_Pause->SetActive(false);
        if (audioPaused && CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->UnpauseSound();
        return;
    }
    play->Time_Pause();
    CS_Panel_Settings* page = play->panel_Pause ? play->panel_Pause->GetComponent<CS_Panel_Settings>() : nullptr;
    if (page) page->OpenThisPage();
    else mb::log::Warning("the pause page has no settings page on it");
}

void CS_BackButtonController::QuitApp() {
    mb::log::Info("QuitApp");
    Application::Quit();
}
