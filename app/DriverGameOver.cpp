// The driver's view of the game-over chain: how far it has come, the iris and the panel; and the
// "gameOver" command, which ends the game on the live play controller as the developer quit
// button does (in the events phase of the next frame).
#include "app/App.h"
#include "app/HeadlessDriver.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"

using nlohmann::json;

namespace {

const char* StageName(int stage) {
    switch (stage) {
    case CS_PlayController::kPlaying: return "playing";
    case CS_PlayController::kFrozen: return "frozen";
    case CS_PlayController::kIris: return "iris";
    case CS_PlayController::kWaitBeforeAds: return "waitBeforeAds";
    case CS_PlayController::kRecordCheck: return "recordCheck";
    case CS_PlayController::kPanelShown: return "panelShown";
    }
    return "?";
}

void AddGameOverState(json& state) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    if (!play) {
        state["gameOver"] = nullptr;
        return;
    }
    json section;
    section["stage"] = StageName(play->gameOverStage);
    section["panelShowing"] = play->panel_GameOver && play->panel_GameOver->activeSelf();
    json iris = nullptr;
    if (play->rect_CircleMask) {
        const mb::engine::Object& mask = *play->rect_CircleMask;
        iris = {{"shown", mask.activeSelf()}, {"scale", mask.transform().localScale.x}};
        if (const auto* rect = mask.GetComponent<mb::ui::RectTransform>()) {
            const mb::Vec2 at = rect->screenPosition();
            iris["x"] = at.x;
            iris["y"] = at.y;
        }
    }
    section["iris"] = iris;
    if (const CS_UI_GameOver* view = play->UI_GameOver)
        section["sliders"] = {{"last", CS_UI_GameOver::BarValue(view->slider_Last)},
                              {"current", CS_UI_GameOver::BarValue(view->slider_Currnet)}};
    state["gameOver"] = section;
}

} // namespace

void AddGameOverDriver(HeadlessDriver& driver) {
    driver.AddStateSection(AddGameOverState);
    driver.AddCommand("gameOver", [&driver](const json&) {
        driver.app().engine().PostEvent({.type = mb::engine::InputEvent::Type::Action, .action = [] {
            if (CS_PlayController::PlayController) CS_PlayController::PlayController->GameOver();
        }});
        return json::object();
    });
}
