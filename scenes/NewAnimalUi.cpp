// The reward popup's objects, for a canvas of 1080 × 1920 units: each panel is a card in the
// middle of a dimmed screen, short enough for a landscape window (about 1080 units tall). The
// flying bombs start from the bonus-score card's bomb picture and land on the bomb button.
#include "scenes/NewAnimalUi.h"

#include "Script/CS_TextBinder.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_FlyingBombToButton.h"
#include "Script/UI/InGame/CS_UI_NewAnimal.h"
#include "platform/engine/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/GameUiParts.h"
#include "scenes/UiParts.h"
#include "scenes/art/Art.h"
#include "scenes/art/BombArt.h"

#include <functional>

using namespace mb;
using namespace mb::engine;

namespace {

constexpr Color kInk = Color::Hex(0x5a3a22);
constexpr Color kSoftInk = Color::Hex(0x8a6a50);
constexpr Vec2 kCardSize{860, 900};
// The bonus-score card's bomb picture, from the screen's centre: where every flying bomb waits.
constexpr Vec2 kBombPictureAt{0, 120};
constexpr float kBombPictureSize = 200;

// A label the code writes; its binder (no key) gives it the language's font.
// Long translations shrink to fit rather than run into the buttons.
ui::Text* WrittenLabel(Object* parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size, float fontSize, Color color) {
    ui::Text* text = Label(parent, name, anchor, at, size, fontSize, "", color);
    text->bestFit = true;
    text->gameObject()->AddComponent<CS_TextBinder>();
    return text;
}

ui::Button* Pressable(Object* o, std::function<void()> onClick) {
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    return button;
}

Object* Card(Object* panel) {
    Object* card = panel->CreateChild("panel_Card");
    PlaceRect(card, {0.5f, 0.5f}, {0, 0}, kCardSize);
    auto* image = card->AddComponent<ui::Image>();
    image->sprite = art::Art().panel;
    image->type = ui::Image::Type::Sliced;
    image->borderScale = 3;
    return card;
}

// The video button: a wide plate with the film icon and its caption beside it.
Object* VideoButton(Object* card, const char* name, std::function<void()> onClick) {
    Object* o = card->CreateChild(name);
    PlaceRect(o, {0.5f, 0}, {0, 230}, {600, 140});
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = art::Art().panel;
    image->type = ui::Image::Type::Sliced;
    image->borderScale = 2;
    image->color = Color::Hex(0xffe9a8);
    Pressable(o, std::move(onClick));
    Picture(o, "icon", {0, 0.5f}, {85, 0}, {110, 110}, art::BombArt().video);
    return o;
}

// The close button: a plain caption under the video button.
Object* CloseButton(Object* card, const char* name, std::function<void()> onClick) {
    Object* o = card->CreateChild(name);
    PlaceRect(o, {0.5f, 0}, {0, 85}, {480, 90});
    Pressable(o, std::move(onClick));
    return o;
}

// The new-animal panel: every animal on its chart under a burst, the reward text, the buttons.
// Its captions carry their own rows; the shared caption elements live on the bonus-score panel.
void BuildDragonPanel(CS_UI_NewAnimal& popup, Object& root) {
    const art::ArtBook& art = art::Art();
    Object* panel = FullScreenImage(&root, "panel_Reward_Dragon", Color::Hex(0x000000, 0.55f), false);
    Object* card = Card(panel);
    popup.anim_Dragon = panel->AddComponent<NewAnimalAnimator>();
    popup.anim_Dragon->target = card;
    Picture(card, "image_Burst", {0.5f, 1}, {0, -230}, {420, 420}, art.mergeSpark);
    Picture(card, "image_Animals", {0.5f, 1}, {0, -230}, {780, 98}, art.levelChart[art::kSkinDefault]);
    popup.text_Reward_Script_Ads_Dragon =
        WrittenLabel(card, "text_Reward_Script_Ads_Dragon", {0.5f, 0.5f}, {0, -20}, {760, 170}, 48, kInk);
    CS_UI_NewAnimal* p = &popup;
    Object* video = VideoButton(card, "button_Ads_Dragon", [p] { p->ClickAds(1); });
    Caption(video, "text_Button_Ads_Dragon", {0.5f, 0.5f}, {55, 0}, {420, 110}, 52, "Bonus_Button_Dragon_Ads", kInk);
    Object* close = CloseButton(card, "button_Close_Dragon", [p] { p->ClickClose(1); });
    Caption(close, "text_Button_Close_Dragon", {0.5f, 0.5f}, {0, 0}, {480, 90}, 42, "Bonus_Button_Dragon_No", kSoftInk);
    popup.panel_Reward_Dragon = panel;
    popup.button_Close_Dragon = close;
}

// The bonus-score panel: the amount as its title, a bomb in a burst, the reward text, the buttons.
void BuildScorePanel(CS_UI_NewAnimal& popup, Object& root) {
    const art::ArtBook& art = art::Art();
    Object* panel = FullScreenImage(&root, "panel_Reward_Score", Color::Hex(0x000000, 0.55f), false);
    Object* card = Card(panel);
    popup.anim_Score = panel->AddComponent<NewAnimalAnimator>();
    popup.anim_Score->target = card;
    popup.text_Bonus_Score_Title = WrittenLabel(card, "text_Bonus_Score_Title", {0.5f, 1}, {0, -100}, {760, 110}, 68, kInk);
    Picture(card, "image_Burst", {0.5f, 0.5f}, kBombPictureAt, {340, 340}, art.mergeSpark);
    Picture(card, "image_Bomb", {0.5f, 0.5f}, kBombPictureAt, {kBombPictureSize, kBombPictureSize}, art.bombIcon);
    popup.text_Reward_Script_Ads_Score =
        WrittenLabel(card, "text_Reward_Script_Ads_Score", {0.5f, 0.5f}, {0, -100}, {780, 100}, 42, kInk);
    CS_UI_NewAnimal* p = &popup;
    Object* video = VideoButton(card, "button_Ads_Score", [p] { p->ClickAds(0); });
    popup.text_Button_Ads = WrittenLabel(video, "text_Button_Ads", {0.5f, 0.5f}, {55, 0}, {420, 110}, 52, kInk);
    Object* close = CloseButton(card, "button_Close_Score", [p] { p->ClickClose(0); });
    popup.text_Button_Close = WrittenLabel(close, "text_Button_Close", {0.5f, 0.5f}, {0, 0}, {480, 90}, 42, kSoftInk);
    popup.panel_Reward_Score = panel;
    popup.button_Close_Score = close;
}

// Shown over a stopped game after the new-animal reward; its button plays on as the new-animal
// panel's close button does.
void BuildRewardPopup(CS_UI_NewAnimal& popup, Object& root) {
    const art::ArtBook& art = art::Art();
    Object* panel = FullScreenImage(&root, "popup_Reward_Score", Color::Hex(0x000000, 0.55f), false);
    Object* card = panel->CreateChild("panel_Card");
    PlaceRect(card, {0.5f, 0.5f}, {0, 0}, {760, 620});
    auto* image = card->AddComponent<ui::Image>();
    image->sprite = art.panel;
    image->type = ui::Image::Type::Sliced;
    image->borderScale = 3;
    Picture(card, "image_Burst", {0.5f, 1}, {0, -200}, {360, 360}, art.mergeSpark);
    Picture(card, "image_Animals", {0.5f, 1}, {0, -200}, {680, 85}, art.levelChart[art::kSkinDefault]);
    CS_UI_NewAnimal* p = &popup;
    Object* button = card->CreateChild("Close_Reward_Score");
    PlaceRect(button, {0.5f, 0}, {0, 130}, {480, 140});
    auto* plate = button->AddComponent<ui::Image>();
    plate->sprite = art.panel;
    plate->type = ui::Image::Type::Sliced;
    plate->borderScale = 2;
    plate->color = Color::Hex(0xffe9a8);
    Ref<Object> shown = panel;
    Pressable(button, [p, shown] {
        if (shown) shown->SetActive(false);
        p->ClickClose(1);
    });
    Caption(button, "caption", {0.5f, 0.5f}, {0, 0}, {440, 110}, 54, "Continue", kInk);
    popup.popup_Reward_Score = panel;
}

// One flying bomb: the bomb icon, taking no presses, waiting on the bonus-score card's picture.
Object* MakeFlyingBomb(Object* parent) {
    Object* o = parent->CreateChild("FlyingBomb", false);
    PlaceRect(o, {0.5f, 0.5f}, kBombPictureAt, {kBombPictureSize * 0.6f, kBombPictureSize * 0.6f});
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = art::Art().bombIcon;
    image->raycastTarget = false;
    o->AddComponent<CS_UI_FlyingBombToButton>();
    return o;
}

} // namespace

void BuildNewAnimalUi(CS_PlayController& pc, Object& canvas) {
    // The popup's own object stays shown (it starts and builds the pool); its panels start hidden.
    Object* root = canvas.CreateChild("CS_UI_NewAnimal");
    root->AddComponent<ui::RectTransform>()->Stretch();
    auto* popup = root->AddComponent<CS_UI_NewAnimal>();
    BuildDragonPanel(*popup, *root);
    BuildScorePanel(*popup, *root);
    BuildRewardPopup(*popup, *root);
    popup->prf_FlyingBomb = MakeFlyingBomb;
    // The bombs land on the middle of the bomb button's own picture.
    if (pc.go_UseItemButton) popup->flyingTargetImage = pc.go_UseItemButton->GetComponent<ui::Image>();
}
