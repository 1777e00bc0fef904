// The bomb item's objects: sizes and places for a canvas of 1080 × 1920 units. The pages keep
// their controls off the box (the pick takes any press on a piece), above it for the prompts and
// below it for the buttons; the get-a-bomb page is a card in the middle.
#include "scenes/BombUi.h"

#include "Script/CS_TextBinder.h"
#include "Script/Game/CS_Eff_MergeBubble.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_BombCountNum.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"
#include "scenes/GameUiParts.h"
#include "scenes/PlayLayout.h"
#include "scenes/art/Art.h"
#include "scenes/art/BombArt.h"
#include "scenes/sound/SoundBank.h"

#include <cmath>
#include <functional>
#include <string>

using namespace mb;
using namespace mb::engine;

namespace {

constexpr Color kInk = Color::Hex(0x5a3a22);
// In front of the pieces, the box frame and the merge bursts.
constexpr int kOrderBlast = 45;

ui::Button* SpriteButton(Object* parent, const char* name, Vec2 anchor, Vec2 at, Vec2 size, const art::SpritePtr& sprite,
                         std::function<void()> onClick) {
    Object* o = parent->CreateChild(name);
    PlaceRect(o, anchor, at, size);
    o->AddComponent<ui::Image>()->sprite = sprite;
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    return button;
}

// A wide panel button: an icon on its left, the caption beside it.
ui::Button* WideButton(Object* parent, const char* name, Vec2 anchor, Vec2 at, const art::SpritePtr& icon, const char* key,
                       std::function<void()> onClick) {
    const art::ArtBook& art = art::Art();
    Object* o = parent->CreateChild(name);
    PlaceRect(o, anchor, at, {560, 140});
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = art.panel;
    image->type = ui::Image::Type::Sliced;
    image->borderScale = 2;
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    Picture(o, "icon", {0, 0.5f}, {80, 0}, {110, 110}, icon);
    Caption(o, "caption", {0.5f, 0.5f}, {55, 0}, {400, 110}, 54, key, kInk);
    return button;
}

// A prompt on a light pill at the top of the screen, over the gradient's dark band.
void Prompt(Object* page, const char* key) {
    const art::ArtBook& art = art::Art();
    Object* pill = page->CreateChild("prompt");
    PlaceRect(pill, {0.5f, 1}, {0, -150}, {900, 150});
    auto* image = pill->AddComponent<ui::Image>();
    image->sprite = art.panel;
    image->type = ui::Image::Type::Sliced;
    image->borderScale = 2;
    image->raycastTarget = false;
    Caption(pill, "text_Prompt", {0.5f, 0.5f}, {0, 0}, {840, 120}, 52, key, kInk);
}

CS_UI_BombCountNum* Badge(Object* parent, Vec2 anchor, Vec2 at) {
    const art::BombArtBook& bomb = art::BombArt();
    // Hidden until a count arrives: a badge on a hidden page would otherwise keep its built text.
    ui::Image* plate = Picture(parent, "BombCountNum", anchor, at, {96, 64}, bomb.badge, false);
    auto* badge = plate->gameObject()->AddComponent<CS_UI_BombCountNum>();
    badge->text_Num = Label(plate->gameObject(), "text_Num", {0.5f, 0.5f}, {0, 2}, {92, 60}, 40, "x1", Color::White());
    badge->text_Num->fontMaterial = nullptr;   // plain white on the red pill
    return badge;
}

// The burst: a fiery star in the middle and smoke puffs thrown outward, replayed at each blast.
CS_Eff_MergeBubble* MakeBlast(Scene& scene) {
    const art::BombArtBook& bomb = art::BombArt();
    Object* o = scene.CreateObject("particle_BubbleExplode");
    auto* effect = o->AddComponent<CS_Eff_MergeBubble>();
    effect->duration = 0.5f;
    auto sprite = [&](Object* at, const art::SpritePtr& s) {
        auto* sr = at->AddComponent<render::SpriteRenderer>();
        sr->sprite = s;
        sr->sortingOrder = kOrderBlast;
        effect->particles.push_back(sr);
    };
    constexpr int kPuffs = 10;
    for (int i = 0; i < kPuffs; ++i) {
        const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / kPuffs;
        Object* puff = o->CreateChild("smoke", false);
        puff->transform().localPosition = {std::cos(a) * 1.5f, std::sin(a) * 1.5f, 0};
        sprite(puff, bomb.smoke);
    }
    sprite(o->CreateChild("blast", false), bomb.blast);
    return effect;
}

} // namespace

void BuildBombUi(Scene& scene, CS_PlayController& pc, Object& canvas, Object& panelMain) {
    const art::ArtBook& art = art::Art();
    const art::BombArtBook& bomb = art::BombArt();

    // The piece materials (made by the scene with these kinds) draw the highlight.
    art::RegisterPieceHighlight();

    // The item controller lies over the whole play screen; its pages start hidden when it starts.
    Object* root = canvas.CreateChild("CS_UI_UseItem");
    root->AddComponent<ui::RectTransform>()->Stretch();
    auto* item = root->AddComponent<CS_UI_UseItem>();
    item->Sound_Explosion = sound::Sounds().Explosion;
    item->particle_BubbleExplode = MakeBlast(scene);

    // The bomb button beside the box's bottom, across from the skin toggle.
    const play_layout::Layout layout = play_layout::ForScreen();
    ui::Button* button = SpriteButton(&panelMain, "go_UseItemButton", {0.5f, 0.5f}, layout.bomb, {130, 130}, art.buttons.bomb,
                                      [item] { item->Open_ItemPage(); });
    Object* buttonObject = button->gameObject();
    buttonObject->transform().localScale = {layout.scale, layout.scale, 1};
    OverScenery(Caption(buttonObject, "caption", {0.5f, 0}, {0, -24}, {250, 48}, 36, "Bomb", kInk));
    pc.go_UseItemButton = buttonObject;
    item->anim = buttonObject->AddComponent<UseItemAnimator>();
    item->all_BombCountNums.push_back(Badge(buttonObject, {1, 1}, {-4, -8}));
    item->go_AddMark = Picture(buttonObject, "go_AddMark", {1, 1}, {-14, -14}, {64, 64}, bomb.addMark)->gameObject();

    // The two backdrops: a flat dimmer for the card, the shade for picking (the box stays clear).
    Object* flat = root->CreateChild("go_Panel_Bg_Flat");
    flat->AddComponent<ui::RectTransform>()->Stretch();
    flat->AddComponent<ui::Image>()->color = Color::Hex(0x000000, 0.55f);
    item->go_Panel_Bg_Flat = flat;
    Object* gradient = root->CreateChild("go_Panel_Bg_Gradient");
    gradient->AddComponent<ui::RectTransform>()->Stretch();
    gradient->AddComponent<ui::Image>()->sprite = bomb.pageShade;
    item->go_Panel_Bg_Gradient = gradient;

    // The get-a-bomb page: a card with the bomb, the offer and the video button.
    {
        Object* page = root->CreateChild("go_Panel_Item");
        page->AddComponent<ui::RectTransform>()->Stretch();
        Object* card = page->CreateChild("panel_Card");
        PlaceRect(card, {0.5f, 0.5f}, {0, 0}, {820, 860});
        auto* cardImage = card->AddComponent<ui::Image>();
        cardImage->sprite = art.panel;
        cardImage->type = ui::Image::Type::Sliced;
        cardImage->borderScale = 3;
        Caption(card, "text_Title", {0.5f, 1}, {0, -90}, {640, 100}, 70, "GetBomb", kInk);
        Picture(card, "image_Bomb", {0.5f, 0.5f}, {0, 80}, {300, 300}, art.bombIcon);
        Caption(card, "text_Script", {0.5f, 0.5f}, {0, -145}, {700, 130}, 44, "GetBombScript", kInk);
        WideButton(card, "Open_SelectBlock", {0.5f, 0}, {0, 130}, bomb.video, "WatchVideo", [item] { item->Open_SelectBlock(); });
        SpriteButton(card, "Close_ItemPage", {1, 1}, {-30, -30}, {120, 120}, art.buttons.close, [item] { item->Close_ItemPage(); });
        item->go_Panel_Item = page;
    }

    // The pick page: the prompt above the box and a close control below it.
    {
        Object* page = root->CreateChild("go_Panel_SelectBlock");
        page->AddComponent<ui::RectTransform>()->Stretch();
        Prompt(page, "BombSelectScript");
        SpriteButton(page, "Close_ItemPage", {0.5f, 0}, {0, 150}, {140, 140}, art.buttons.close, [item] { item->Close_ItemPage(); });
        item->go_Panel_SelectBlock = page;
    }

    // The use page: the prompt, the fire control with the count, and a close control beside it.
    {
        Object* page = root->CreateChild("go_Panel_UseItem");
        page->AddComponent<ui::RectTransform>()->Stretch();
        Prompt(page, "BombUseScript");
        ui::Button* fire = WideButton(page, "ExplodeBubble", {0.5f, 0}, {-60, 150}, art.bombIcon, "UseBomb", [item] { item->ExplodeBubble(); });
        item->all_BombCountNums.push_back(Badge(fire->gameObject(), {1, 1}, {-10, -6}));
        SpriteButton(page, "Close_ItemPage", {0.5f, 0}, {320, 150}, {140, 140}, art.buttons.close, [item] { item->Close_ItemPage(); });
        item->go_Panel_UseItem = page;
    }
}
