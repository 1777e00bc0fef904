// The backend manager. Sign-in, the score reads and the submission come with the online
// features; until then a game over goes straight on to its panel and a new game loads at once.
#include "Script/CS_FirebaseController.h"

#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/firebase/Backend.h"
#include "platform/services/Services.h"
#include "platform/settings/Settings.h"

mb::engine::Ref<CS_FirebaseController> CS_FirebaseController::FirebaseController;

void CS_FirebaseController::Awake() {
    FirebaseController = this;
    // Tuning from settings until remote configuration provides it.
    const auto& settings = mb::settings::Settings::Current();
    bubble_Size_Percent = static_cast<float>(settings.GetDouble("tuning.bubble_Size_Percent", bubble_Size_Percent));
    bubble_7_Interval = settings.GetInt("tuning.bubble_7_Interval", bubble_7_Interval);
}

bool CS_FirebaseController::IsInternetConnected() const {
    mb::firebase::Backend* backend = mb::Services::Get().backend;
    return backend && backend->IsReachable();
}

void CS_FirebaseController::EventLog_WithName(const std::string& name) {
    if (mb::firebase::Backend* backend = mb::Services::Get().backend) backend->LogEvent(name);
}

// Temporary, until the start-up chain stands (it replaces this): once the saved record is read
// (the application root reads it at the end of the first frame and applies the skin at the end
// of the second), wait the chain's 1 s and start the first game.
void CS_FirebaseController::Start() { StartSequence("CRT_StartWithoutBackend", CRT_StartWithoutBackend()); }

mb::engine::Sequence CS_FirebaseController::CRT_StartWithoutBackend() {
    co_await mb::engine::WaitForEndOfFrame{};
    co_await mb::engine::WaitForNextFrame{};
    co_await mb::engine::WaitForEndOfFrame{};
    co_await mb::engine::WaitForSeconds{1};
    RestartGame();
}

// Temporary, replaced by the score submission: a game over goes straight on to its panel.
void CS_FirebaseController::NewRecordCheck() {
    if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver_AfterNewRecordCheck();
}

// Temporary, replaced by the score information read: a new game loads at once.
void CS_FirebaseController::RestartGame() {
    if (CS_SceneController::SceneController) CS_SceneController::SceneController->LoadGame();
}
