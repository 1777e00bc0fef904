// Scene flow: game time runs from the controller's creation; the loading panel starts hidden.
// A switch unloads the scenes it loaded before (synchronously, so two game scenes never exist
// together), requests the new one on top of the master scene and makes it active. Each step
// of a switch waits for the end of a frame, so the loading panel covers the frames between.
#include "Script/CS_SceneController.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_AgreementPopup.h"
#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/CS_Panel_Settings.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"

using namespace mb;
using namespace mb::engine;

Ref<CS_SceneController> CS_SceneController::SceneController;

namespace {

constexpr const char* kSceneGame = "Scene_Game";
constexpr const char* kSceneTitle = "Scene_Title";

bool IsSceneLoaded(const std::string& name) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (scene && scene->name() == name && scene->isLoaded()) return true;
    }
    return false;
}

// The first listed scene of that name, requested or loaded.
Scene* FindListedScene(const std::string& name) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        Scene* scene = SceneManager::GetSceneAt(i);
        if (scene && scene->name() == name) return scene;
    }
    return nullptr;
}

void MakeActive(const std::string& name) {
    if (Scene* scene = FindListedScene(name)) {
        SceneManager::SetActiveScene(scene);
    } else {
        // The scenes are part of the application, so this is a build fault; the switch still
        // ends so that the loading panel does not stay up for good.
        log::Error("scene " + name + " is not among the scenes; the active scene stays as it was");
    }
}

} // namespace

void CS_SceneController::Awake() {
    Time::SetTimeScale(1);
    SceneController = this;
    list_LoadedSceneName.clear();
}

void CS_SceneController::Start() {
    if (panel_Loading) panel_Loading->SetActive(false);
}

void CS_SceneController::LoadGame() {
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (root && !root->save_Common.b_Agreement && root->LocaleCode == "ko") {
        if (root->agreementPopup) root->agreementPopup->gameObject()->SetActive(true);
        return;
    }
    Time::SetTimeScale(1);
    if (b_SceneLoading) return;
    StartSequence("CRT_LoadGame", CRT_LoadGame());
}

Sequence CS_SceneController::CRT_LoadGame() {
    b_SceneLoading = true;
    if (panel_Loading) panel_Loading->SetActive(true);
    StopMusic();
    co_await WaitForEndOfFrame{};

    UnloadListedScenesNow();
    co_await WaitForEndOfFrame{};

    list_LoadedSceneName.clear();
    log::Info("CRT_LoadGame");
    co_await WaitForEndOfFrame{};

    SceneManager::LoadScene(kSceneGame, LoadMode::Additive);
    list_LoadedSceneName.push_back(kSceneGame);
    co_await WaitForEndOfFrame{};

    log::Info("Scene_Game 로드완료");
    MakeActive(kSceneGame);
    co_await WaitForEndOfFrame{};

    if (CS_AdsController::AdsController) CS_AdsController::AdsController->ShowBanner();
    FadeOut(1);
    b_SceneLoading = false;
    if (panel_Loading) panel_Loading->SetActive(false);
}

void CS_SceneController::LoadTitle() {
    Time::SetTimeScale(1);
    if (b_SceneLoading) return;
    StartSequence("CRT_LoadTitle", CRT_LoadTitle());
}

Sequence CS_SceneController::CRT_LoadTitle() {
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->HideBanner();
    co_await WaitForEndOfFrame{};

    b_SceneLoading = true;
    StopMusic();
    co_await WaitForEndOfFrame{};

    UnloadListedScenesNow();
    co_await WaitForEndOfFrame{};

    list_LoadedSceneName.clear();
    co_await WaitForEndOfFrame{};

    SceneManager::LoadScene(kSceneTitle, LoadMode::Additive);
    list_LoadedSceneName.push_back(kSceneTitle);
    co_await WaitForEndOfFrame{};

    MakeActive(kSceneTitle);
    co_await WaitForEndOfFrame{};

    b_SceneLoading = false;
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->PlayBgm(clip_TitleMusic);
}

void CS_SceneController::FadeOut(float duration) {
    StartSequence("CRT_FadeOut", CRT_FadeOut(duration));
}

Sequence CS_SceneController::CRT_FadeOut(float duration) {
    if (image_FadeOut) image_FadeOut->SetActive(true);
    float elapsed = 0;
    while (elapsed < duration) {
        if (image_FadeOut) {
            if (auto* image = image_FadeOut->GetComponent<ui::Image>()) image->color = Color{0, 0, 0, 1 - elapsed / duration};
        }
        co_await WaitForEndOfFrame{};
        // The scaled delta: while game time stands still the fade holds its darkness.
        elapsed += static_cast<float>(Time::deltaTime());
    }
    if (image_FadeOut) image_FadeOut->SetActive(false);
}

void CS_SceneController::UnloadAllLoadedScene() {
    StopMusic();
    for (const std::string& name : list_LoadedSceneName)
        if (IsSceneLoaded(name)) SceneManager::UnloadSceneAsync(name);
    list_LoadedSceneName.clear();
}

void CS_SceneController::OnApplicationFocus(bool hasFocus) { Pause(!hasFocus); }

// Going to the background also loses focus, which has done the work already.
void CS_SceneController::OnApplicationPause(bool paused) {
    if (!paused) Pause(false);
}

void CS_SceneController::Pause(bool pause) {
    log::Info(std::string("App Pause : ") + (pause ? "True" : "False"));
    CS_PlayController* play = CS_PlayController::PlayController.get();
    if (pause) {
        CS_AdsController* ads = CS_AdsController::AdsController.get();
        if (ads) ads->HideBanner();
        if (ads && ads->b_AdsPlaying) return;
        if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->PauseSound();
        bool gameLoaded = false;
        for (const std::string& name : list_LoadedSceneName) gameLoaded = gameLoaded || name == kSceneGame;
        if (!gameLoaded || b_SceneLoading) return;
        log::Info("Show the pause page");
        CS_Panel_Settings* page = play && play->panel_Pause ? play->panel_Pause->GetComponent<CS_Panel_Settings>() : nullptr;
        if (page) page->OpenThisPage();
        else log::Warning("the pause page has no settings page on it");
        Time::SetTimeScale(0);
        return;
    }
    if (play && play->UI_GameOver && play->UI_GameOver->gameObject()->activeSelf()) {
        Time::SetTimeScale(1);
        play->UI_GameOver->AnimationStart();
    }
}

void CS_SceneController::StopMusic() {
    CS_Sound_Controller* sound = CS_Sound_Controller::Sound_Controller.get();
    if (!sound || !sound->audioSource_Bgm) return;
    sound->audioSource_Bgm->Stop();
    sound->audioSource_Bgm->SetClip(nullptr);
}

void CS_SceneController::UnloadListedScenesNow() {
    for (const std::string& name : list_LoadedSceneName)
        if (IsSceneLoaded(name)) SceneManager::UnloadScene(name);
}
