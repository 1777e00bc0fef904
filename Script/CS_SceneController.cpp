// Scene flow: game time runs from the controller's creation; the loading panel starts hidden.
#include "Script/CS_SceneController.h"

#include "platform/engine/Engine.h"

using namespace mb::engine;

Ref<CS_SceneController> CS_SceneController::SceneController;

void CS_SceneController::Awake() {
    Time::SetTimeScale(1);
    SceneController = this;
    list_LoadedSceneName.clear();
}

void CS_SceneController::Start() {
    if (panel_Loading) panel_Loading->SetActive(false);
}

// The switches come with the scene-switching feature.
void CS_SceneController::LoadGame() {}
void CS_SceneController::LoadTitle() {}
void CS_SceneController::FadeOut(float) {}
void CS_SceneController::UnloadAllLoadedScene() {}
