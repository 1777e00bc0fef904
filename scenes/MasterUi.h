// The master user interface: the canvas, the loading panel, the fade image and the master
// panels that other managers open. Built by the master scene's definition.
#pragma once

#include "platform/engine/Object.h"

class CS_AgreementPopup;
class CS_Ranking_Panel;
class CS_UI_ErrorMessagePopup;
namespace mb::ui { class InputField; }

struct MasterUi {
    mb::engine::Object* canvas_Master = nullptr;
    mb::engine::Object* panel_Loading = nullptr;
    mb::engine::Object* image_FadeOut = nullptr;
    CS_AgreementPopup* agreementPopup = nullptr;
    CS_UI_ErrorMessagePopup* errorMessagePopup = nullptr;
    CS_Ranking_Panel* rankingPanel = nullptr;
    mb::engine::Object* panel_NickNameInput = nullptr;
    mb::ui::InputField* input_NickName = nullptr;
    mb::engine::Object* go_Panel_NeedUpdate = nullptr;
    mb::engine::Object* panel_MoreGamesPopup = nullptr;
};

MasterUi BuildMasterUi(mb::engine::Scene& scene);

/// Draws the master panels' own pictures now (any thread), so that building them does not.
void BakeMasterArt();
