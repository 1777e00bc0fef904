// Layout of the master user interface: a canvas above every scene's own, with the loading
// panel (which also blocks presses while shown), the fade image and the consent popup.
#include "scenes/MasterUi.h"

#include "scenes/AccountUi.h"
#include "scenes/UiParts.h"

#include "Script/CS_AgreementPopup.h"
#include "Script/CS_TextBinder.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "scenes/Fonts.h"
#include "scenes/RankingUi.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace mb;
using namespace mb::engine;

namespace {

// A text bound with a blank key: it keeps what the popup writes but takes the language's font.
ui::Text* BoundText(Object* parent, const char* name, Vec2 size, float y, bool bold, float fontSize) {
    Object* o = CenteredBox(parent, name, size, y);
    auto* text = o->AddComponent<ui::Text>();
    text->font = &LanguageFont("en", bold);
    text->fontMaterial = bold ? &LanguageStyle("en", TextStyle::Default) : nullptr;
    text->fontSize = fontSize;
    text->color = bold ? Color::White() : Color::Hex(0x6b4423);
    o->AddComponent<CS_TextBinder>()->textComponent = text;
    return text;
}

// The error popup: a dimmed screen, a card with the message and one button; hidden at start.
CS_UI_ErrorMessagePopup* BuildErrorMessagePopup(Object* canvas) {
    Object* root = FullScreenImage(canvas, "ErrorMessagePopup", Color::Hex(0x000000, 0.6f), false);
    auto* popup = root->AddComponent<CS_UI_ErrorMessagePopup>();
    Object* card = CenteredBox(root, "image_ErrorCard", {860, 600}, 0);
    card->AddComponent<ui::Image>()->color = Color::Hex(0xfff4e0);
    popup->text_ErrorMessage = BoundText(card, "text_ErrorMessage", {760, 330}, 70, false, 52);
    Object* button = CenteredBox(card, "Click_Button_OK", {440, 140}, -190);
    button->AddComponent<ui::Image>()->color = Color::Hex(0xf08a24);
    button->AddComponent<ui::Button>()->onClick = [popup] { popup->Click_Button_OK(); };
    popup->text_Button = BoundText(button, "text_Button", {420, 120}, 0, true, 56);
    return popup;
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

    // Under the loading panel, which blocks the ranking's close button while it reads.
    ui.rankingPanel = BuildRankingPanel(ui.canvas_Master);
    ui.panel_Loading = FullScreenImage(ui.canvas_Master, "panel_Loading", Color::Hex(0x2b1d3a, 0.85f), true);
    ui.image_FadeOut = FullScreenImage(ui.canvas_Master, "image_FadeOut", Color::Black(), false);
    Object* popup = FullScreenImage(ui.canvas_Master, "agreementPopup", Color::Hex(0x000000, 0.6f), true);
    ui.agreementPopup = popup->AddComponent<CS_AgreementPopup>();
    // Under the error popup, which shows "WrongNickName" over the nickname panel.
    const NickNamePanel nickName = BuildNickNamePanel(ui.canvas_Master);
    ui.panel_NickNameInput = nickName.panel;
    ui.input_NickName = nickName.input;
    ui.go_Panel_NeedUpdate = BuildUpdatePanel(ui.canvas_Master);
    ui.errorMessagePopup = BuildErrorMessagePopup(ui.canvas_Master);
    return ui;
}
