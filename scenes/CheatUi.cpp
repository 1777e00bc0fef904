// The developer controls of the game scene (see CheatUi.h). Their captions are plain English:
// only developers see them.
#include "scenes/CheatUi.h"

#include "Script/CS_CheatButtons.h"
#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_NewAnimal.h"
#include "Script/Ploddex/CS_Panel_PloddexCheat.h"
#include "platform/engine/Object.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/BuildConfig.h"
#include "scenes/GameUiParts.h"
#include "scenes/PlayLayout.h"

#include <algorithm>

using namespace mb;
using namespace mb::engine;

namespace {

// The grid in canvas units. On a tall screen one row of kCheatSlots buttons runs across the band
// between the level chart and the bomb, more-games and skin buttons; on a wide screen the panels
// stand in the band left of the box, under the score, three buttons to a row.
constexpr Vec2 kCell{196, 56};
constexpr float kGap = 8;

const Color kButtonColor = Color::Hex(0x2b2b2b, 0.85f);

struct StripLayout {
    int columns;
    Vec2 anchor;
    Vec2 position;   // of the panel's centre from the anchor
    float scale;     // shrunk to the room it has
};

Vec2 PanelSize(int columns) {
    const int rows = (kCheatSlots + columns - 1) / columns;
    return {columns * kCell.x + (columns - 1) * kGap, rows * kCell.y + (rows - 1) * kGap};
}

// Decided once, when the scene is built, as the game-over column's fit is.
StripLayout LayoutFor() {
    const play_layout::Layout layout = play_layout::ForScreen();
    const int columns = layout.wide ? 3 : kCheatSlots;
    const float room = layout.wide ? layout.box.left + layout.canvas.x / 2 - 40 : layout.canvas.x - 12;
    return {columns, {0.5f, 0.5f}, layout.cheat, std::min(1.0f, room / PanelSize(columns).x)};
}


// A developer panel's rect; its buttons share its grid.
Object* StripPanel(Object* parent, const char* name, const StripLayout& layout) {
    Object* o = parent->CreateChild(name);
    PlaceRect(o, layout.anchor, layout.position, PanelSize(layout.columns));
    o->transform().localScale = {layout.scale, layout.scale, 1};
    return o;
}

// The slot's centre from the panel's centre; the panel's width tells how many columns it has.
Vec2 SlotCentre(const Object* panel, int slot) {
    // A holder stretched over the panel (the cheat buttons' object) shares the panel's grid.
    const ui::RectTransform* rect = panel->GetComponent<ui::RectTransform>();
    while (rect && (rect->anchorMin.x != rect->anchorMax.x || rect->anchorMin.y != rect->anchorMax.y) && panel->parent()) {
        panel = panel->parent();
        rect = panel->GetComponent<ui::RectTransform>();
    }
    int columns = kCheatSlots;
    while (rect && columns > 1 && PanelSize(columns).x > rect->sizeDelta.x + 0.5f) --columns;
    const int rows = (kCheatSlots + columns - 1) / columns;
    const int row = slot / columns;
    const int column = slot % columns;
    return {(static_cast<float>(column) - static_cast<float>(columns - 1) / 2) * (kCell.x + kGap),
            (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * (kCell.y + kGap)};
}

} // namespace

ui::Button* CheatButton(Object* panel, const char* name, int slot, const char* caption, std::function<void()> onClick,
                        const char* labelName) {
    Object* o = panel->CreateChild(name);
    PlaceRect(o, {0.5f, 0.5f}, SlotCentre(panel, slot), kCell);
    o->AddComponent<ui::Image>()->color = kButtonColor;
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    Object* label = o->CreateChild(labelName);
    PlaceRect(label, {0.5f, 0.5f}, {0, 0}, {kCell.x - 12, kCell.y});
    auto* text = label->AddComponent<ui::Text>();
    text->font = &LanguageFont("en", true);
    text->fontSize = 26;
    text->bestFit = true;
    text->text = caption;
    text->color = Color::White();
    text->raycastTarget = false;
    return button;
}

void BuildCheatUi(CS_PlayController& pc, Object& canvas, Object& panelMain) {
    CS_PlayController* play = &pc;

    // The developer panel; the play controller shows it by CheatMenuOn and game over hides it.
    // The debugger button sits in it, so it shows exactly where the other developer buttons do.
    const StripLayout layout = LayoutFor();
    Object* cheat = StripPanel(&panelMain, "go_Panel_Cheat", layout);
    pc.go_Panel_Cheat = cheat;
    Object* holder = cheat->CreateChild("CS_CheatButtons");
    holder->AddComponent<ui::RectTransform>()->Stretch();
    auto* buttons = holder->AddComponent<CS_CheatButtons>();
    CheatButton(holder, "Click_QuitGame", 0, "Game Over", [buttons] { buttons->Click_QuitGame(); });
    CheatButton(holder, "Clikc_SetDummyData", 1, "Dummy Data", [buttons] { buttons->Clikc_SetDummyData(); });
    pc.go_MaxDebugButton =
        CheatButton(cheat, "go_MaxDebugButton", 2, "Debugger", [play] { play->Click_MaxDebuggerButton(); })->gameObject();
    // Nothing in play opens the reward popup; these let a developer see it and its placements.
    // The bonus panel shows the amount for the held piece's level.
    auto openPopup = [play](bool isNewAnimal) {
        if (!CS_UI_NewAnimal::instance) return;
        const int level = play->CurrentBubble ? play->CurrentBubble->myNumber : 0;
        CS_UI_NewAnimal::instance->OpenPopup(level, isNewAnimal);
    };
    CheatButton(holder, "OpenPopup_Score", 3, "Bonus Popup", [openPopup] { openPopup(false); });
    CheatButton(holder, "OpenPopup_Dragon", 4, "New Animal", [openPopup] { openPopup(true); });

    if (!CurrentBuildSwitches().isPloddexTestBuild) return;

    // The test build's panel stands outside the play controls, so that the switch that hides
    // them can show them again. Its look starts from the switch's value as this game begins.
    const bool on = CS_GameInstance::GameInstance ? CS_GameInstance::GameInstance->UI_OnOff : CurrentBuildSwitches().UI_OnOff;
    Object* ploddex = StripPanel(&canvas, "panel_Ploddex", layout);
    auto* panel = ploddex->AddComponent<CS_Panel_PloddexCheat>();
    panel->panel_Ploddex = ploddex;
    ui::Button* toggle = CheatButton(ploddex, "Button_UI_OnOff", 0, on ? "UI On" : "UI Off",
                                     [panel] { panel->Click_UI_OnOff(); }, "Button_UI_OnOff_Text");
    toggle->gameObject()->GetComponent<ui::Image>()->color = on ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
    panel->Button_UI_OnOff = toggle->gameObject();
    panel->Button_UI_OnOff_Text = toggle->gameObject()->FindChild("Button_UI_OnOff_Text")->GetComponent<ui::Text>();
    panel->Button_UI_OnOff_Text->color = on ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
    CheatButton(ploddex, "Click_UI_MaxDeb", 1, "Debugger", [panel] { panel->Click_UI_MaxDeb(); });
}
