// Layout of the ranking panel. The card stretches with the screen's height so that a tall
// screen shows the whole list and a wide one scrolls it. The close button sits outside the
// content, so the player can leave while the content is hidden (after a failed sign-in).
#include "scenes/RankingUi.h"

#include "Script/CS_TextBinder.h"
#include "Script/UI/Ranking/CS_Ranking_Panel.h"
#include "Script/UI/Ranking/CS_Ranking_Slide.h"
#include "scenes/Fonts.h"
#include "scenes/GameUiParts.h"
#include "scenes/art/Art.h"
#include "scenes/art/RankingArt.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <string>

using namespace mb;
using namespace mb::engine;

namespace {

constexpr float kCardWidth = 940;
constexpr float kRowWidth = 880;
constexpr float kRowHeight = 100;
constexpr float kRowPitch = 110;
constexpr int kRows = 10;
const Color kBrown = Color::Hex(0x5a3a22);

ui::Text* Label(Object* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, float fontSize,
                const ui::FontAsset& font, ui::TextAlign align, Color color) {
    Object* o = parent->CreateChild(name);
    PlaceRect(o, anchor, position, size);
    auto* t = o->AddComponent<ui::Text>();
    t->font = &font;
    t->fontSize = fontSize;
    t->alignment = align;
    t->wrapping = false;
    t->bestFit = true;
    t->color = color;
    t->raycastTarget = false;
    return t;
}

// A text that takes the language's font from its binder; `key` blank keeps what code writes.
ui::Text* BoundLabel(Object* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, float fontSize,
                     const char* key, bool bold, ui::TextAlign align, Color color) {
    ui::Text* t = Label(parent, name, anchor, position, size, fontSize, LanguageFont("en", bold), align, color);
    auto* binder = t->gameObject()->AddComponent<CS_TextBinder>();
    binder->key = key;
    binder->textComponent = t;
    return t;
}

// One row: background plate, rank, name and score. Names come from players in any script, so
// they take the CJK face, which also carries Latin letters.
CS_Ranking_Slide* Row(Object* parent, const std::string& name, RankingSlideType type) {
    Object* o = parent->CreateChild(name);
    auto* slide = o->AddComponent<CS_Ranking_Slide>();
    slide->mySlideType = type;
    auto* bg = o->AddComponent<ui::Image>();
    bg->type = ui::Image::Type::Sliced;
    bg->borderScale = 0.8f;
    bg->raycastTarget = false;
    slide->image_BG = bg;
    for (const auto& sprite : art::RankingArt().rowBackgrounds) slide->sprite_Top.push_back(sprite);
    bg->sprite = slide->sprite_Top[3];

    slide->Text_Num = Label(o, "Text_Num", {0, 0.5f}, {80, 0}, {130, 80}, 50, LanguageFont("en", true),
                            ui::TextAlign::Center, kBrown);
    ui::Text* nameText = Label(o, "Text_Name", {0, 0.5f}, {390, 0}, {470, 80}, 44, NameFont(),
                           ui::TextAlign::Left, kBrown);
    nameText->plainText = true;   // typed by players: a backslash and n stay as typed
    slide->Text_Name.push_back(nameText);
    slide->Text_Score = Label(o, "Text_Score", {1, 0.5f}, {-140, 0}, {240, 80}, 46, LanguageFont("en", true),
                              ui::TextAlign::Right, kBrown);
    return slide;
}

} // namespace

CS_Ranking_Panel* BuildRankingPanel(Object* canvas) {
    // Shown while built: the panel registers itself when it wakes, then closes itself.
    Object* root = canvas->CreateChild("RankingPanel");
    root->AddComponent<ui::RectTransform>()->Stretch();
    root->AddComponent<ui::Image>()->color = Color::Hex(0x000000, 0.6f);
    auto* panel = root->AddComponent<CS_Ranking_Panel>();

    Object* card = root->CreateChild("image_RankingCard");
    auto* cardRect = card->AddComponent<ui::RectTransform>();
    cardRect->anchorMin = {0.5f, 0.03f};
    cardRect->anchorMax = {0.5f, 0.97f};
    cardRect->sizeDelta = {kCardWidth, 0};
    auto* cardImage = card->AddComponent<ui::Image>();
    cardImage->sprite = art::Art().panel;
    cardImage->type = ui::Image::Type::Sliced;
    cardImage->borderScale = 2;

    BoundLabel(card, "text_WeeklyRanking", {0.5f, 1}, {0, -75}, {840, 100}, 64, "WeeklyRanking", true,
               ui::TextAlign::Center, kBrown);

    Object* content = card->CreateChild("go_Ranking_Popup");
    content->AddComponent<ui::RectTransform>()->Stretch();
    panel->go_Ranking_Popup = content;

    BoundLabel(content, "text_RemainTimeCaption", {0.5f, 1}, {-200, -160}, {400, 60}, 38, "RemainTime", false,
               ui::TextAlign::Right, kBrown);
    panel->text_RemainTime = BoundLabel(content, "text_RemainTime", {0.5f, 1}, {220, -160}, {420, 60}, 38, "", false,
                                        ui::TextAlign::Left, Color::Hex(0xc0392b));

    // The list: a masked viewport between the countdown and the own row; the rows scroll in it.
    Object* viewport = content->CreateChild("scrollRect_Ranking");
    auto* viewRect = viewport->AddComponent<ui::RectTransform>();
    viewRect->anchorMin = {0.5f, 0};
    viewRect->anchorMax = {0.5f, 1};
    viewRect->pivot = {0.5f, 1};
    viewRect->anchoredPosition = {0, -210};
    viewRect->sizeDelta = {kRowWidth + 20, -(210 + 350)};
    // Clear but hit: a drag that starts between rows still scrolls.
    viewport->AddComponent<ui::Image>()->color = Color::Hex(0x000000, 0);
    viewport->AddComponent<ui::RectMask>();
    auto* scroll = viewport->AddComponent<ui::ScrollRect>();
    panel->scrollRect = scroll;

    Object* list = viewport->CreateChild("content_Ranking");
    auto* listRect = list->AddComponent<ui::RectTransform>();
    listRect->anchorMin = {0, 1};
    listRect->anchorMax = {1, 1};
    listRect->pivot = {0.5f, 1};
    listRect->sizeDelta = {0, kRowPitch * kRows + 10};
    scroll->viewport = viewRect;
    scroll->content = listRect;
    for (int i = 0; i < kRows; ++i) {
        CS_Ranking_Slide* row = Row(list, "rankingSlide_" + std::to_string(i), RankingSlideType::Top10);
        PlaceRect(row->gameObject(), {0.5f, 1}, {0, -10 - kRowPitch * static_cast<float>(i)}, {kRowWidth, kRowHeight},
                  {0.5f, 1});
        panel->rankingSlide_Top10.push_back(row);
    }

    // The own row on a plate of its own: its background is not drawn once it is filled.
    BoundLabel(content, "text_MyRank", {0.5f, 0}, {0, 315}, {840, 56}, 40, "MyRank", true, ui::TextAlign::Center,
               kBrown);
    Object* minePlate = content->CreateChild("image_MyRankPlate");
    PlaceRect(minePlate, {0.5f, 0}, {0, 220}, {kRowWidth + 20, kRowHeight + 20});
    auto* plateImage = minePlate->AddComponent<ui::Image>();
    plateImage->sprite = art::RankingArt().rowBackgrounds[3];
    plateImage->type = ui::Image::Type::Sliced;
    plateImage->borderScale = 0.8f;
    plateImage->color = Color::Hex(0xcfe8ff);
    plateImage->raycastTarget = false;
    panel->rankkingSlide_Mine = Row(minePlate, "rankkingSlide_Mine", RankingSlideType::Mine);
    PlaceRect(panel->rankkingSlide_Mine->gameObject(), {0.5f, 0.5f}, {0, 0}, {kRowWidth, kRowHeight});

    Object* close = card->CreateChild("Click_CloseRanking");
    PlaceRect(close, {0.5f, 0}, {0, 85}, {380, 110});
    auto* closeImage = close->AddComponent<ui::Image>();
    closeImage->sprite = art::RankingArt().rowBackgrounds[3];
    closeImage->type = ui::Image::Type::Sliced;
    closeImage->borderScale = 0.8f;
    closeImage->color = Color::Hex(0xf59a3c);
    close->AddComponent<ui::Button>()->onClick = [root] { root->SetActive(false); };
    BoundLabel(close, "text_Close", {0.5f, 0.5f}, {0, 0}, {360, 100}, 52, "Close", true, ui::TextAlign::Center,
               Color::White());
    return panel;
}
