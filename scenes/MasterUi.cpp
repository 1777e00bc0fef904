// Layout of the master user interface: a canvas above every scene's own, with the loading
// panel (which also blocks presses while shown), the fade image, the consent popup and the quit
// panel of the back key.
#include "scenes/MasterUi.h"

#include "scenes/AccountUi.h"
#include "scenes/MoreGamesUi.h"
#include "scenes/UiParts.h"

#include "Script/CS_AgreementPopup.h"
#include "Script/CS_BackButtonController.h"
#include "Script/CS_TextBinder.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "scenes/Fonts.h"
#include "scenes/RankingUi.h"
#include "scenes/art/Art.h"
#include "scenes/art/Brush.h"
#include "platform/render/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <functional>
#include <string>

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
    text->bestFit = true;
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

// A text bound to a row of the text table.
ui::Text* KeyedText(Object* parent, const char* name, const char* key, Vec2 size, Vec2 at, bool bold, float fontSize,
                    Color color) {
    Object* o = CenteredBox(parent, name, size, at.y);
    o->GetComponent<ui::RectTransform>()->anchoredPosition = at;
    auto* text = o->AddComponent<ui::Text>();
    text->font = &LanguageFont("en", bold);
    text->fontMaterial = bold ? &LanguageStyle("en", TextStyle::Brown) : nullptr;
    text->fontSize = fontSize;
    text->color = color;
    text->raycastTarget = false;
    text->bestFit = true;
    auto* binder = o->AddComponent<CS_TextBinder>();
    binder->key = key;
    binder->textComponent = text;
    return text;
}

// The tick drawn in a checked box.
const art::SpritePtr& CheckMark() {
    static const art::SpritePtr mark = art::Bake("check_mark", 96, 96, 100, [](render::Painter& p) {
        const Vec2 tick[] = {{18, 50}, {40, 74}, {80, 22}};
        p.StrokePolyline(tick, 14, render::Paint::Solid(Color::Hex(0x2e8b3d)));
    });
    return mark;
}

// One consent row: the whole row is the box's button (box, label), the link under it.
Object* ConsentRow(Object* card, const char* button, const char* mark, const char* label, float y,
                   std::function<void()> onTick) {
    Object* row = CenteredBox(card, button, {820, 120}, y);
    row->AddComponent<ui::Image>()->color = Color::Hex(0xffe7c2);
    row->AddComponent<ui::Button>()->onClick = std::move(onTick);
    Object* box = CenteredBox(row, "image_CheckBox", {90, 90}, 0);
    box->GetComponent<ui::RectTransform>()->anchoredPosition = {-345, 0};
    box->AddComponent<ui::Image>()->color = Color::Hex(0x9a6a3f);
    box->GetComponent<ui::Image>()->raycastTarget = false;
    Object* well = CenteredBox(box, "image_CheckWell", {78, 78}, 0);
    auto* wellImage = well->AddComponent<ui::Image>();
    wellImage->color = Color::White();
    wellImage->raycastTarget = false;
    Object* tick = CenteredBox(box, mark, {90, 90}, 0);
    auto* tickImage = tick->AddComponent<ui::Image>();
    tickImage->sprite = CheckMark();
    tickImage->raycastTarget = false;
    tick->SetActive(false);   // the marks start hidden
    KeyedText(row, (std::string("text_") + label).c_str(), label, {680, 110}, {50, 0}, false, 40, Color::Hex(0x6b4423));
    return tick;
}

// A policy link: a blue caption that opens the page.
void PolicyLink(Object* card, const char* name, const char* key, float y, std::function<void()> onClick) {
    Object* o = CenteredBox(card, name, {560, 70}, y);
    o->AddComponent<ui::Image>()->color = Color{0, 0, 0, 0};
    o->AddComponent<ui::Button>()->onClick = std::move(onClick);
    KeyedText(o, (std::string("text_") + key).c_str(), key, {560, 66}, {0, 0}, false, 36, Color::Hex(0x2f6fb5));
}

// The consent popup: title, message, the two boxes with their links. Ticking the second box
// agrees; there is no confirm button. The card stays under 1080 units for landscape screens.
CS_AgreementPopup* BuildAgreementPopup(Object* canvas) {
    Object* popup = FullScreenImage(canvas, "agreementPopup", Color::Hex(0x000000, 0.6f), true);
    auto* gate = popup->AddComponent<CS_AgreementPopup>();
    Object* card = CenteredBox(popup, "image_AgreementCard", {940, 800}, 0);
    auto* cardImage = card->AddComponent<ui::Image>();
    cardImage->sprite = art::Art().panel;
    cardImage->type = ui::Image::Type::Sliced;
    cardImage->borderScale = 2;
    const Color brown = Color::Hex(0x6b4423);
    KeyedText(card, "text_AgreementTitle", "AgreementTitle", {860, 110}, {0, 320}, true, 64, Color::White());
    KeyedText(card, "text_AgreementMessage", "AgreementMessage", {840, 150}, {0, 185}, false, 42, brown);
    gate->go_Check_Privacy = ConsentRow(card, "Click_Check_Privacy", "go_Check_Privacy", "AgreePrivacy", 35,
                                        [gate] { gate->Click_Check_Privacy(); });
    PolicyLink(card, "Click_OpenPrivacyPolicy", "PrivacyPolicy", -60, [gate] { gate->Click_OpenPrivacyPolicy(); });
    gate->go_Check_Service = ConsentRow(card, "Click_Check_Service", "go_Check_Service", "AgreeTerms", -190,
                                        [gate] { gate->Click_Check_Service(); });
    PolicyLink(card, "Click_OpenTermsOfService", "TermsOfService", -285, [gate] { gate->Click_OpenTermsOfService(); });
    return gate;
}

// The quit confirmation the back key toggles outside the play screen.
Object* BuildQuitPanel(Object* canvas, CS_BackButtonController* back) {
    Object* panel = FullScreenImage(canvas, "go_Panel_Quit", Color::Hex(0x000000, 0.6f), false);
    Object* card = CenteredBox(panel, "image_QuitCard", {860, 560}, 0);
    card->AddComponent<ui::Image>()->color = Color::Hex(0xfff4e0);
    const Color brown = Color::Hex(0x6b4423);
    KeyedText(card, "text_Quit", "Quit", {780, 100}, {0, 190}, true, 60, Color::White());
    KeyedText(card, "text_QuitMessage", "QuitMessage", {780, 150}, {0, 50}, false, 44, brown);
    const auto button = [&](const char* name, const char* key, float x, std::function<void()> onClick) {
        Object* o = CenteredBox(card, name, {340, 130}, -170);
        o->GetComponent<ui::RectTransform>()->anchoredPosition = {x, -170};
        o->AddComponent<ui::Image>()->color = Color::Hex(0xf08a24);
        o->AddComponent<ui::Button>()->onClick = std::move(onClick);
        ui::Text* t = KeyedText(o, "text_Button", key, {320, 120}, {0, 0}, true, 52, Color::White());
        t->fontMaterial = &LanguageStyle("en", TextStyle::Default);
    };
    button("QuitApp", "Yes", -190, [back] { back->QuitApp(); });
    button("Click_CloseQuit", "No", 190, [panel] { panel->SetActive(false); });
    return panel;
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
    ui.panel_MoreGamesPopup = BuildMoreGamesPopup(ui.canvas_Master);
    ui.panel_Loading = FullScreenImage(ui.canvas_Master, "panel_Loading", Color::Hex(0x2b1d3a, 0.85f), true);
    ui.image_FadeOut = FullScreenImage(ui.canvas_Master, "image_FadeOut", Color::Black(), false);
    ui.agreementPopup = BuildAgreementPopup(ui.canvas_Master);
    // Under the error popup, which shows "WrongNickName" over the nickname panel.
    const NickNamePanel nickName = BuildNickNamePanel(ui.canvas_Master);
    ui.panel_NickNameInput = nickName.panel;
    ui.input_NickName = nickName.input;
    ui.go_Panel_NeedUpdate = BuildUpdatePanel(ui.canvas_Master);
    ui.errorMessagePopup = BuildErrorMessagePopup(ui.canvas_Master);
    // The back key's controller lives with the master scene: it must answer while no game scene exists.
    auto* back = ui.canvas_Master->AddComponent<CS_BackButtonController>();
    back->go_Panel_Quit = BuildQuitPanel(ui.canvas_Master, back);
    return ui;
}

void BakeMasterArt() { CheckMark(); }
