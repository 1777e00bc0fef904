// Layout of the master user interface: a canvas above every scene's own, with the loading
// panel (which also blocks presses while shown), the fade image and the consent popup.
#include "scenes/MasterUi.h"

#include "Script/CS_AgreementPopup.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace mb;
using namespace mb::engine;

namespace {

Object* FullScreenImage(Object* parent, const char* name, Color color, bool active) {
    Object* o = parent->CreateChild(name, active);
    o->AddComponent<ui::RectTransform>()->Stretch();
    o->AddComponent<ui::Image>()->color = color;
    return o;
}

} // namespace

MasterUi BuildMasterUi(Scene& scene) {
    MasterUi ui;
    ui.canvas_Master = scene.CreateObject("canvas_Master");
    auto* canvas = ui.canvas_Master->AddComponent<ui::Canvas>();
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = 100;   // above the game's own canvas
    ui.canvas_Master->AddComponent<ui::RectTransform>();

    ui.panel_Loading = FullScreenImage(ui.canvas_Master, "panel_Loading", Color::Hex(0x2b1d3a, 0.85f), true);
    ui.image_FadeOut = FullScreenImage(ui.canvas_Master, "image_FadeOut", Color::Black(), false);
    Object* popup = FullScreenImage(ui.canvas_Master, "agreementPopup", Color::Hex(0x000000, 0.6f), true);
    ui.agreementPopup = popup->AddComponent<CS_AgreementPopup>();
    return ui;
}
