// The title scene: loaded on top of the master scene by the switch to the title. One canvas over
// the whole window: the day sky, the game's name on a plate with a few animals (the part that
// bobs), the title's loading text and the main panel with start, ranking and skin buttons. The
// name and the buttons stand in a column laid out for a canvas 1920 units tall, shrunk to fit a
// shorter (landscape) one.
#include "Script/CS_TextBinder.h"
#include "Script/UI/Title/CS_Title.h"
#include "platform/engine/Scene.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/Fonts.h"
#include "scenes/GameUi.h"
#include "scenes/TitleUi.h"
#include "scenes/UiParts.h"
#include "scenes/art/Art.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

using namespace mb;
using namespace mb::engine;

namespace {

const Color kInk = Color::Hex(0x5a3a22);

ui::RectTransform* Place(Object* o, Vec2 at, Vec2 size) {
    auto* r = o->AddComponent<ui::RectTransform>();
    r->anchoredPosition = at;
    r->sizeDelta = size;
    return r;
}

ui::Image* Picture(Object* parent, const char* name, Vec2 at, Vec2 size, const art::SpritePtr& sprite) {
    Object* o = parent->CreateChild(name);
    Place(o, at, size);
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = sprite;
    image->raycastTarget = false;
    return image;
}

// A bold text in the white look with the brown outline; with a key, bound to the text table.
ui::Text* BoldText(Object* parent, const char* name, Vec2 at, Vec2 size, float fontSize, const char* key,
                   const std::string& text = "") {
    Object* o = parent->CreateChild(name);
    Place(o, at, size);
    auto* t = o->AddComponent<ui::Text>();
    t->font = &LanguageFont("en", true);
    t->fontMaterial = &LanguageStyle("en", TextStyle::Default);
    t->fontSize = fontSize;
    t->text = key ? key : text;
    t->raycastTarget = false;
    if (key) {
        auto* binder = o->AddComponent<CS_TextBinder>();
        binder->key = key;
        binder->textComponent = t;
    }
    return t;
}

ui::Button* PictureButton(Object* parent, const char* name, Vec2 at, Vec2 size, const art::SpritePtr& sprite,
                          std::function<void()> onClick) {
    Object* o = parent->CreateChild(name);
    Place(o, at, size);
    o->AddComponent<ui::Image>()->sprite = sprite;
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    return button;
}

// The sky picture grown until it covers the screen (it is 9:16; a landscape window crops it),
// over a plain sky colour in case the window grows later.
void Background(Object* canvasObject, const ui::Canvas& canvas, CS_Title& title) {
    title.image_BG_Back = FullScreenImage(canvasObject, "image_BG_Back", Color::Hex(0xB8E8FF), true)->GetComponent<ui::Image>();
    title.image_BG_Back->raycastTarget = false;
    Vec2 size{1080, 1920};
    float below = 0;
    const Vec2 screen = render::ScreenSize();
    if (screen.x > 0 && screen.y > 0) {
        const Vec2 shown = screen * (1 / canvas.scaleFactor());
        size = size * std::max({1.0f, shown.x / 1080, shown.y / 1920});
        // A wide window shows a strip of the meadow under the sky, not the meadow's whole hill.
        below = std::min(size.y - shown.y, 0.18f * size.y);
    }
    ui::Image* sky = Picture(canvasObject, "image_BG", {0, -below}, size, art::Art().bg);
    auto* rect = sky->gameObject()->GetComponent<ui::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0};
    rect->pivot = {0.5f, 0};
}

// The game's name on a plate, with a few of the animals peeking over it.
Object* Logo(Object* column, CS_Title& title) {
    const TitleArt& titleArt = TitleArtBook();
    const auto& pieces = art::Art().pieces[art::kSkinDefault];
    Object* logo = column->CreateChild("go_Logo");
    Place(logo, {0, 470}, {960, 520});
    const auto face = [&](const LogoFace& f) {
        return Picture(logo, f.name, f.at, {f.size, f.size}, pieces[static_cast<size_t>(f.level)][art::kFaceDefault]);
    };
    for (const LogoFace& f : kLogoFacesBehind) {
        ui::Image* image = face(f);
        if (std::string_view(f.name) == "image_Main_Icons") title.image_Main_Icons = image;
    }
    title.image_Main_Icons_Back = Picture(logo, "image_Main_Icons_Back", {0, -80}, {920, 290}, titleArt.logoPlate);
    title.image_Main_Icons_Back->type = ui::Image::Type::Sliced;
    title.image_Main_Icons_Back->borderScale = 2;
    ui::Text* name = BoldText(logo, "text_GameName", {0, -80}, {880, 240}, 150, nullptr, "mergebox");
    name->color = Color::Hex(0xFF9A2E);
    name->wrapping = false;
    for (const LogoFace& f : kLogoFacesOver) face(f);
    return logo;
}

} // namespace

void BuildSceneTitle(Scene& scene) {
    const art::ArtBook& art = art::Art();
    ShowPieceFacesForScreen();
    const TitleArt& titleArt = TitleArtBook();

    Object* canvasObject = scene.CreateObject("canvas_Title");
    auto* canvas = canvasObject->AddComponent<ui::Canvas>();
    canvas->referenceResolution = {1080, 1920};
    canvas->matchWidthOrHeight = 0.5f;
    canvasObject->AddComponent<ui::RectTransform>();
    auto* title = canvasObject->AddComponent<CS_Title>();

    Background(canvasObject, *canvas, *title);

    Object* column = canvasObject->CreateChild("panel_TitleColumn");
    Place(column, {0, 0}, {1080, kTitleColumnHeight});
    const Vec2 screen = render::ScreenSize();
    if (screen.x > 0 && screen.y > 0) {
        const float fit = std::min(1.0f, screen.y / canvas->scaleFactor() / kTitleColumnHeight);
        column->transform().localScale = {fit, fit, 1};
    }

    Object* logo = Logo(column, *title);
    auto* anim = logo->AddComponent<CS_TitleAnimator>();
    title->anim = anim;

    Object* loading = column->CreateChild("panel_Loading");
    loading->AddComponent<ui::RectTransform>()->Stretch();
    title->panel_Loading = loading;
    // Written by the loading text's cycle; empty until it runs. Aligned left, so that the dots
    // grow to the right instead of pushing the words about.
    title->text_Lodaing = BoldText(loading, "text_Lodaing", {120, -300}, {900, 130}, 76, nullptr);
    title->text_Lodaing->alignment = ui::TextAlign::Left;

    Object* main = column->CreateChild("panel_MainStuff");
    main->AddComponent<ui::RectTransform>()->Stretch();
    title->panel_MainStuff = main;

    ui::Button* start = PictureButton(main, "Click_Start", {0, -190}, {620, 200}, titleArt.startPill, [title] { title->Click_Start(); });
    auto* startImage = start->gameObject()->GetComponent<ui::Image>();
    startImage->type = ui::Image::Type::Sliced;
    startImage->borderScale = 2;
    BoldText(start->gameObject(), "text_Start", {0, 6}, {580, 170}, 96, "Start");

    ui::Button* ranking = PictureButton(main, "Click_ShowRanking", {-200, -520}, {210, 210}, art.buttons.ranking,
                                        [title] { title->Click_ShowRanking(); });
    BoldText(ranking->gameObject(), "text_Ranking", {0, -150}, {380, 80}, 52, "Ranking");

    ui::Button* skin = PictureButton(main, "Click_Skin", {200, -520}, {210, 210}, titleArt.skinButton[0],
                                     [title] { title->Click_Skin(); });
    title->image_SkinButton = skin->gameObject()->GetComponent<ui::Image>();
    title->sprite_ChristmasSkinButton = titleArt.skinButton;
    BoldText(skin->gameObject(), "text_Skin", {0, -150}, {380, 80}, 52, "Skin");
}
