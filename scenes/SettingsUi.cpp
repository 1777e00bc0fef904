// Layout of the settings and pause page. The card is scaled down on a screen too short for it
// (landscape), so that it keeps a margin above and below; the language list opens over the card's
// middle and scrolls. Each language's row is written in that language, so each row gets that
// language's font. Labels shrink to fit their rects (long translations).
#include "scenes/SettingsUi.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_TextBinder.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/LocalizedText.h"
#include "Script/UI/CS_Panel_Settings.h"
#include "Script/UI/CS_SoundMusic_OnOff.h"
#include "platform/render/Painter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"
#include "scenes/art/Art.h"
#include "scenes/art/Brush.h"

#include <algorithm>
#include <array>
#include <string>

using namespace mb;
using namespace mb::engine;

namespace {

// Builds the pause page as a tree of objects and wires its controls to the page component and the
// play controller. Small helpers each make one kind of part, and the larger ones are put together
// from them. Positions are fixed numbers in canvas units, counted from the parent's centre with y
// upwards unless anchors are set. Taps reach the handlers through lambdas holding raw pointers, so
// the page, the dropdown and the play controller must live as long as the buttons do.
const Color kInk = Color::Hex(0x5a3a22);
constexpr float kCardWidth = 900;
constexpr float kCardHeight = 1060;
// From the top of one language row to the top of the next: a row 84 tall and a gap of 8.
constexpr float kRowPitch = 92;
// Canvas units kept free above and below the card.
constexpr float kCardMargin = 40;

// Adds a new RectTransform instead of looking for one, so it is meant for an object fresh from
// CreateChild.
ui::RectTransform* Place(Object* o, Vec2 at, Vec2 size) {
    auto* r = o->AddComponent<ui::RectTransform>();
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return r;
}

// The language code picks font, style, script and direction together, so a label in a
// right-to-left or non-Latin language needs nothing more from its caller. The font and style are
// kept by address and must outlive the label.
ui::Text* PlainLabel(Object* parent, const char* name, Vec2 at, Vec2 size, float fontSize, const std::string& code) {
    Object* o = parent->CreateChild(name);
    Place(o, at, size);
    auto* t = o->AddComponent<ui::Text>();
    t->font = &LanguageFont(code, true);
    t->fontMaterial = &LanguageStyle(code, TextStyle::Brown);
    t->fontSize = fontSize;
    t->color = kInk;
    // Labels lie on top of buttons; out of the hit test, they leave the tap to the button beneath.
    t->raycastTarget = false;
    t->bestFit = true;
    t->script = TextScriptFor(code);
    t->direction = TextDirectionFor(code);
    return t;
}

// A caption whose text comes from the text table in the current language.
ui::Text* Caption(Object* parent, const char* name, Vec2 at, Vec2 size, float fontSize, const char* key) {
    ui::Text* text = PlainLabel(parent, name, at, size, fontSize, "en");
    text->text = key;
    auto* binder = text->gameObject()->AddComponent<CS_TextBinder>();
    binder->key = key;
    binder->textComponent = text;
    return text;
}

ui::Button* PanelButton(Object* parent, const char* name, Vec2 at, Vec2 size) {
    Object* o = parent->CreateChild(name);
    Place(o, at, size);
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = art::Art().panel;
    image->type = ui::Image::Type::Sliced;
    image->borderScale = 2;
    return o->AddComponent<ui::Button>();
}

ui::Button* CaptionButton(Object* parent, const char* name, float y, const char* key, std::function<void()> onClick) {
    ui::Button* button = PanelButton(parent, name, {0, y}, {520, 120});
    button->onClick = std::move(onClick);
    Caption(button->gameObject(), "caption", {0, 0}, {500, 100}, 54, key);
    return button;
}

// The switch pictures: a rounded track with its knob, green and on the right when on.
art::SpritePtr SwitchSprite(bool on) {
    // The track's corner radius is half its height of 86, so its ends are full half circles. The
    // knob's centre is 45 from either end (45 or 180 - 45 = 135), which leaves 8 units of track
    // around its radius of 35.
    return art::Bake(on ? "switch_on" : "switch_off", 180, 90, 100, [on](render::Painter& p) {
        const Color track = on ? Color::Hex(0x5cb85c) : Color::Hex(0xb9ab98);
        p.FillRoundedRect({2, 2, 176, 86}, 43, render::Paint::Solid(track));
        p.FillCircle({on ? 135.f : 45.f, 45}, 35, render::Paint::Solid(Color::White()));
    });
}

// [0] off, [1] on.
const std::array<art::SpritePtr, 2>& SwitchSprites() {
    // A local static is initialised once even when threads race for it: a late caller waits for
    // the first one to finish drawing. Later calls only return the pair.
    static const std::array<art::SpritePtr, 2> sprites{SwitchSprite(false), SwitchSprite(true)};
    return sprites;
}

// With both flags false the switch is the music one, so music has no flag of its own.
CS_SoundMusic_OnOff* Switch(Object* card, const char* name, const char* key, float y, bool sound, bool vibration) {
    const art::SpritePtr& onSprite = SwitchSprites()[1];
    const art::SpritePtr& offSprite = SwitchSprites()[0];
    Object* row = card->CreateChild(std::string(name) + "_Row");
    Place(row, {0, y}, {780, 100});
    // The joined name is a temporary, and its pointer is valid only until this call ends.
    Caption(row, std::string("tmp_" + std::string(key)).c_str(), {-150, 0}, {460, 90}, 50, key);
    Object* o = row->CreateChild(name);
    Place(o, {260, 0}, {180, 90});
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = offSprite;
    auto* toggle = o->AddComponent<CS_SoundMusic_OnOff>();
    toggle->isSoundButton = sound;
    toggle->isVibrationButton = vibration;
    toggle->image_OnOff = image;
    // One picture serves as both track and button, so both fields point to the same image.
    toggle->image_Button = image;
    toggle->sprite_On = onSprite;
    toggle->sprite_Off = offSprite;
    o->AddComponent<ui::Button>()->onClick = [toggle] { toggle->Click_Button(); };
    return toggle;
}

// The language list: the caption button and, over the card's middle, the scrolling rows.
ui::Dropdown* LanguageList(Object* card, CS_Panel_Settings* page, float y) {
    Object* row = card->CreateChild("dropdown_Language_Row");
    Place(row, {0, y}, {780, 100});
    Caption(row, "tmp_Language", {-200, 0}, {360, 90}, 50, "Language");
    ui::Button* open = PanelButton(row, "dropdown_Language", {170, 0}, {420, 100});
    auto* dropdown = open->gameObject()->AddComponent<ui::Dropdown>();
    open->onClick = [dropdown] { dropdown->Toggle(); };
    dropdown->captionText = PlainLabel(open->gameObject(), "text_Language", {0, 0}, {400, 86}, 44, "en");

    // A child of the card, not of the row, so its position is in card units and it can cover the
    // buttons below.
    Object* viewport = card->CreateChild("list_Language", false);
    // The pivot on the top edge makes the list hang down from y - 60. With y = -20 it runs from
    // -80, just under the button's edge at -70, to -520, inside the card's foot at -530.
    auto* viewRect = Place(viewport, {170, y - 60}, {460, 440});   // ends at the card's foot
    viewRect->pivot = {0.5f, 1};
    auto* back = viewport->AddComponent<ui::Image>();
    back->sprite = art::Art().panel;
    back->type = ui::Image::Type::Sliced;
    back->borderScale = 2;
    viewport->AddComponent<ui::RectMask>();
    auto* scroll = viewport->AddComponent<ui::ScrollRect>();
    Object* content = viewport->CreateChild("content_Language");
    auto* contentRect = content->AddComponent<ui::RectTransform>();
    contentRect->anchorMin = {0, 1};
    contentRect->anchorMax = {1, 1};
    contentRect->pivot = {0.5f, 1};
    // Zero width on stretched anchors means as wide as the viewport. The height is 92 per language
    // plus 20 for the ends: ten languages give 940, of which 440 show at a time.
    contentRect->sizeDelta = {0, kRowPitch * static_cast<float>(page->all_LocaleCode.size()) + 20};
    scroll->viewport = viewRect;
    scroll->content = contentRect;
    dropdown->list = viewport;

    // Rows are made from the codes the page holds at this moment; a code added later gets no row.
    for (size_t i = 0; i < page->all_LocaleCode.size(); ++i) {
        const std::string& code = page->all_LocaleCode[i];
        Object* item = content->CreateChild("Item_" + code);
        auto* rect = item->AddComponent<ui::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.5f, 1};
        rect->pivot = {0.5f, 1};
        // Counted down from the content's top edge: row 0 starts at -10, row 1 at -102, row 2 at
        // -194.
        rect->anchoredPosition = {0, -10 - kRowPitch * static_cast<float>(i)};
        rect->sizeDelta = {420, kRowPitch - 8};
        item->AddComponent<ui::Image>()->color = Color::Hex(0xfff4e0);
        const int at = static_cast<int>(i);
        // The row number is copied into the handler. It equals the index in all_LocaleCode and in
        // itemTexts, so the three must keep the same order.
        item->AddComponent<ui::Button>()->onClick = [dropdown, at] { dropdown->Select(at); };
        dropdown->itemTexts.push_back(PlainLabel(item, "text_Item", {0, 0}, {400, kRowPitch - 12}, 42, code));
    }
    // The new index is dropped here; the page has the dropdown itself through dropdown_Language.
    dropdown->onValueChanged = [page](int) { page->Click_ChangeLanguage(); };
    return dropdown;
}

} // namespace

Object* BuildSettingsPage(Object* canvas, CS_PlayController* pc) {
    Object* root = canvas->CreateChild("panel_Pause", false);
    root->AddComponent<ui::RectTransform>()->Stretch();
    root->AddComponent<ui::Image>()->color = Color::Hex(0x000000, 0.55f);
    auto* page = root->AddComponent<CS_Panel_Settings>();

    Object* card = root->CreateChild("image_SettingsCard");
    Place(card, {0, 0}, {kCardWidth, kCardHeight});
    auto* cardImage = card->AddComponent<ui::Image>();
    cardImage->sprite = art::Art().panel;
    cardImage->type = ui::Image::Type::Sliced;
    cardImage->borderScale = 2;
    // Without a canvas or a known screen size the card keeps its full size. The fit is worked out
    // once, while building, and does not follow a later resize.
    if (auto* canvasUi = canvas->GetComponent<ui::Canvas>()) {
        const Vec2 screen = render::ScreenSize();
        if (screen.x > 0 && screen.y > 0) {
            // Dividing by the scale factor turns pixels into canvas units. A canvas 810 units tall
            // gives (810 - 80) / 1060, about 0.69; one of 1920 gives more than 1 and is held at 1,
            // so the card never grows.
            const float fit = std::min(1.0f, (screen.y / canvasUi->scaleFactor() - 2 * kCardMargin) / kCardHeight);
            card->transform().localScale = {fit, fit, 1};
        }
    }

    Caption(card, "tmp_Pause", {0, 460}, {800, 90}, 70, "Pause");
    page->text_BuildVersion = PlainLabel(card, "text_BuildVersion", {0, 395}, {800, 50}, 32, "en");
    page->text_BuildVersion->fontMaterial = nullptr;
    page->button_Sound = Switch(card, "button_Sound", "Sound", 300, true, false);
    page->button_Music = Switch(card, "button_Music", "Music", 195, false, false);
    page->button_Vibration = Switch(card, "button_Vibration", "Vibration", 90, false, true);
    ui::Dropdown* list = nullptr;
    // The actions first, so the list opens over them.
    CaptionButton(card, "Click_ContinueButton", -160, "Continue", [pc] { pc->Click_ContinueButton(); });
    CaptionButton(card, "RestartGameAfterGivingUp", -300, "GiveUp", [pc] { pc->RestartGameAfterGivingUp(); });
    CaptionButton(card, "ExitGame", -440, "Exit", [pc] { pc->ExitGame(); });
    // The rows are built from the page's locale codes, so the page component has to exist by now.
    list = LanguageList(card, page, -20);
    page->dropdown_Language = list;
    return root;
}

// Calling for the pair is enough to draw it; the result is not needed.
void BakeSettingsArt() { SwitchSprites(); }
