// Layout of the master user interface.
#include "scenes/MasterUi.h"

#include "Script/CS_AgreementPopup.h"
#include "platform/engine/Scene.h"

using namespace mb::engine;

MasterUi BuildMasterUi(Scene& scene) {
    MasterUi ui;
    ui.canvas_Master = scene.CreateObject("canvas_Master");
    ui.panel_Loading = ui.canvas_Master->CreateChild("panel_Loading");
    ui.image_FadeOut = ui.canvas_Master->CreateChild("image_FadeOut", false);
    ui.agreementPopup = ui.canvas_Master->CreateChild("agreementPopup")->AddComponent<CS_AgreementPopup>();
    return ui;
}
