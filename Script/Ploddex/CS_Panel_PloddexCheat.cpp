// The test build's panel. The play-controls switch lives on the application root, so a value
// flipped outside the game scene is applied by the next play screen when it starts.
#include "Script/Ploddex/CS_Panel_PloddexCheat.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>

using namespace mb;

void CS_Panel_PloddexCheat::Click_UI_OnOff() {
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root) return;
    root->UI_OnOff = !root->UI_OnOff;
    const bool on = root->UI_OnOff;

    // Dark text on a light switch while the controls show, the reverse while they are hidden.
    const Color label = on ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
    const Color button = on ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
    if (Button_UI_OnOff_Text) {
        Button_UI_OnOff_Text->text = on ? "UI On" : "UI Off";
        Button_UI_OnOff_Text->color = label;
    }
    if (ui::Image* image = Button_UI_OnOff ? Button_UI_OnOff->GetComponent<ui::Image>() : nullptr) image->color = button;

    const CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (!scenes) return;
    const auto& loaded = scenes->list_LoadedSceneName;
    if (std::find(loaded.begin(), loaded.end(), "Scene_Game") == loaded.end()) return;
    CS_PlayController* play = CS_PlayController::PlayController.get();
    if (play && play->panel_Main) play->panel_Main->SetActive(on);
}

void CS_Panel_PloddexCheat::Click_UI_MaxDeb() {
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->ShowMaxDebugger();
}
