// Layout of the account panels, in canvas units of the master canvas (1080 × 1920 reference).
// The cards stay under 720 units high so that they fit a landscape screen too (1080 units high).
// Every text is bound for the language's font; the typed name is bound with a blank key, so it
// keeps what the player typed and only takes the font.
#include "scenes/AccountUi.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_TextBinder.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"
#include "scenes/UiParts.h"

using namespace mb;
using namespace mb::engine;

namespace {

constexpr int kNickNameLimit = 20;
// 20 full-width characters at this size fill the field's text area (the field never scrolls).
constexpr float kNickNameFontSize = 40;

const Color kBackdrop = Color::Hex(0x000000, 0.6f);
const Color kCard = Color::Hex(0xfff4e0);
const Color kBrown = Color::Hex(0x6b4423);
const Color kButton = Color::Hex(0xf08a24);

Object* Backdrop(Object* canvas, const char* name) { return FullScreenImage(canvas, name, kBackdrop, false); }

// A child that fills its parent but for `inset` units on the left and right.
Object* Inset(Object* parent, const char* name, float inset) {
    Object* o = parent->CreateChild(name);
    auto* rect = o->AddComponent<ui::RectTransform>();
    rect->Stretch();
    rect->sizeDelta = {-2 * inset, 0};
    return o;
}

ui::Text* Bind(Object* o, const char* key, bool bold, float fontSize, Color color) {
    auto* text = o->AddComponent<ui::Text>();
    text->font = &LanguageFont("en", bold);
    // Bold texts on the light card take the brown look; the binder keeps the look per language.
    text->fontMaterial = bold ? &LanguageStyle("en", TextStyle::Brown) : nullptr;
    text->fontSize = fontSize;
    text->color = color;
    text->bestFit = true;
    auto* binder = o->AddComponent<CS_TextBinder>();
    binder->key = key;
    binder->textComponent = text;
    return text;
}

ui::Text* BoundText(Object* parent, const char* name, const char* key, Vec2 size, float y, bool bold, float fontSize) {
    return Bind(CenteredBox(parent, name, size, y), key, bold, fontSize, bold ? Color::White() : kBrown);
}

// An orange button with a bold white label.
ui::Button* LabelledButton(Object* card, const char* name, const char* textName, const char* key, float y) {
    Object* button = CenteredBox(card, name, {440, 130}, y);
    button->AddComponent<ui::Image>()->color = kButton;
    auto* text = Bind(CenteredBox(button, textName, {420, 120}, 0), key, true, 56, Color::White());
    text->fontMaterial = &LanguageStyle("en", TextStyle::Default);
    return button->AddComponent<ui::Button>();
}

// The field: a brown frame around a white well, the placeholder, the typed text and the caret.
ui::InputField* BuildField(Object* card, float y) {
    Object* o = CenteredBox(card, "input_NickName", {880, 130}, y);
    o->AddComponent<ui::Image>()->color = Color::Hex(0xd9b98c);
    auto* well = o->CreateChild("image_NickNameWell")->AddComponent<ui::RectTransform>();
    well->Stretch();
    well->sizeDelta = {-8, -8};
    well->gameObject()->AddComponent<ui::Image>()->color = Color::White();

    auto* field = o->AddComponent<ui::InputField>();
    field->characterLimit = kNickNameLimit;
    ui::Text* hint = Bind(Inset(o, "text_NickNamePlaceholder", 30), "NickNameInput", false, kNickNameFontSize,
                          Color::Hex(0xb4a48e));
    ui::Text* typed = Inset(o, "text_NickName", 30)->AddComponent<ui::Text>();
    typed->font = &NameFont();   // the name in any script, whatever the language
    typed->fontSize = kNickNameFontSize;
    typed->color = kBrown;
    for (ui::Text* t : {hint, typed}) {
        t->alignment = ui::TextAlign::Left;
        t->wrapping = false;
    }
    typed->plainText = true;
    field->placeholder = hint;
    field->textComponent = typed;

    Object* caret = o->CreateChild("image_NickNameCaret");
    auto* rect = caret->AddComponent<ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0, 0.5f};
    rect->pivot = {0, 0.5f};
    rect->anchoredPosition = {30, 0};
    rect->sizeDelta = {4, 58};
    auto* mark = caret->AddComponent<ui::Image>();
    mark->color = kBrown;
    mark->raycastTarget = false;
    mark->SetEnabled(false);
    field->caret = mark;
    return field;
}

} // namespace

NickNamePanel BuildNickNamePanel(Object* canvas) {
    Object* panel = Backdrop(canvas, "panel_NickNameInput");
    Object* card = CenteredBox(panel, "image_NickNameCard", {960, 700}, 0);
    card->AddComponent<ui::Image>()->color = kCard;
    BoundText(card, "text_NickNameTitle", "NickNameTitle", {880, 110}, 260, true, 60);
    BoundText(card, "text_NickNameMessage", "NickNameMessage", {860, 130}, 130, false, 42);
    ui::InputField* input = BuildField(card, -30);

    // The backend manager is reached through its handle when pressed: it may be built later.
    const auto confirm = [] {
        if (CS_FirebaseController* c = CS_FirebaseController::FirebaseController.get()) c->Click_ChangeNickName();
    };
    LabelledButton(card, "Click_ChangeNickName", "text_Confirm", "Confirm", -230)->onClick = confirm;
    input->onSubmit = [confirm](const std::string&) { confirm(); };

    return {panel, input};
}

Object* BuildUpdatePanel(Object* canvas) {
    Object* panel = Backdrop(canvas, "go_Panel_NeedUpdate");
    Object* card = CenteredBox(panel, "image_UpdateCard", {900, 640}, 0);
    card->AddComponent<ui::Image>()->color = kCard;
    BoundText(card, "text_UpdateTitle", "UpdateTitle", {820, 110}, 210, true, 60);
    BoundText(card, "text_UpdateMessage", "UpdateMessage", {820, 220}, 30, false, 44);

    LabelledButton(card, "Click_Update", "text_Update", "Update", -200)->onClick = [] {
        if (CS_FirebaseController* c = CS_FirebaseController::FirebaseController.get()) c->Click_Update();
    };
    return panel;
}
