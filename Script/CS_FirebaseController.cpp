// The backend manager. Sign-in, the score reads and the submission come with the online
// features; until then a game over goes straight on to its panel and a new game loads at once.
#include "Script/CS_FirebaseController.h"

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

// Replaced by the score submission: for now a game over goes straight on to its panel.
void CS_FirebaseController::NewRecordCheck() {}

// Replaced by the score information read: for now a new game loads at once.
void CS_FirebaseController::RestartGame() {}
