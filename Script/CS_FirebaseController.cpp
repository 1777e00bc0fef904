// The backend manager. Sign-in, the score reads and the submission come with the online
// features; until then a game over goes straight on to its panel and a new game loads at once.
#include "Script/CS_FirebaseController.h"

#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/settings/Settings.h"

#include <cmath>
#include <sstream>

mb::engine::Ref<CS_FirebaseController> CS_FirebaseController::FirebaseController;

namespace {

// A number as a person would write it back: 1e+39, 85.5, -100.
std::string Describe(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

void CS_FirebaseController::Awake() {
    FirebaseController = this;
    // Tuning from settings until remote configuration provides it.
    const auto& settings = mb::settings::Settings::Current();
    SetBubbleSizePercent(settings.GetDouble("tuning.bubble_Size_Percent", bubble_Size_Percent), "settings");
    SetBubble7Interval(settings.GetDouble("tuning.bubble_7_Interval", bubble_7_Interval), "settings");
}

// A size of 0 or less would give pieces no mass for the physics engine, a huge one an endless
// radius; both would stop the game, so the player keeps the size they had.
bool CS_FirebaseController::SetBubbleSizePercent(double percent, std::string_view from) {
    if (!std::isfinite(percent) || percent < kMinSizePercent || percent > kMaxSizePercent) {
        mb::log::Warning("bubble_Size_Percent from " + std::string(from) + " refused: " + Describe(percent) +
                         " is not a percent from " + Describe(kMinSizePercent) + " to " + Describe(kMaxSizePercent) +
                         "; keeping " + Describe(bubble_Size_Percent));
        return false;
    }
    bubble_Size_Percent = static_cast<float>(percent);
    return true;
}

bool CS_FirebaseController::SetBubble7Interval(double interval, std::string_view from) {
    if (!std::isfinite(interval) || interval != std::floor(interval) || interval < 0 || interval > kMaxInterval) {
        mb::log::Warning("bubble_7_Interval from " + std::string(from) + " refused: " + Describe(interval) +
                         " is not a whole number from 0 to " + Describe(kMaxInterval) + "; keeping " +
                         std::to_string(bubble_7_Interval));
        return false;
    }
    bubble_7_Interval = static_cast<int>(interval);
    return true;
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
