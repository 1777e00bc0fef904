// Layout of the more-games popup, in canvas units of the master canvas (1080 × 1920 reference);
// the card stays under 1000 units high so that it fits a landscape screen (1080 units high).
// Its art (the promoted game's icon, the apps icon of the play screen's button) is drawn here.
#include "scenes/MoreGamesUi.h"

#include "Script/CS_AndroidInAppReview.h"
#include "Script/CS_MoreGames.h"
#include "platform/engine/Object.h"
#include "platform/render/Painter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/GameUiParts.h"
#include "scenes/PlayLayout.h"
#include "scenes/UiParts.h"
#include "scenes/art/Art.h"
#include "scenes/art/Brush.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace mb;
using namespace mb::engine;

namespace {

const Color kBrown = Color::Hex(0x6b4423);

// The point at distance r from c. The painter's y grows downward, so -90 degrees points up: from
// {126, 78} with r 52 it gives {126, 26}.
Vec2 Polar(Vec2 c, float degrees, float r) {
    const float a = degrees * 3.14159265f / 180;
    return {c.x + std::cos(a) * r, c.y + std::sin(a) * r};
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
    std::vector<Vec2> points;
    // Ten corners 36 degrees apart, even ones on the outer radius and odd ones on the inner, make
    // a five-pointed star with its first tip straight up.
    for (int i = 0; i < 10; ++i) points.push_back(Polar(c, -90 + i * 36.0f, i % 2 ? inner : outer));
    return points;
}

// The promoted game's icon: a comet racing over a night tile.
const art::SpritePtr& PromoIcon() {
    // The static bakes the picture on the first call, and later calls return the same sprite.
    static const art::SpritePtr icon = art::Bake("moregames_promo_icon", 200, 200, 100, [](render::Painter& p) {
        // The same shape 4 pixels lower, painted first, so only its bottom edge shows as a shadow.
        p.FillRoundedRect({4, 8, 192, 188}, 44, render::Paint::Solid(Color::Hex(0x1b1740, 0.35f)));
        p.FillRoundedRect({4, 4, 192, 188}, 44,
                          render::Paint::Linear({0, 4}, Color::Hex(0x5a4bd6), {0, 192}, Color::Hex(0x23207a)));
        // Three trails, each lower, thinner and fainter than the last: widths 12, 9 and 6, opacity
        // 0.75, 0.55 and 0.35. They come before the star, which is painted over their ends.
        for (int i = 0; i < 3; ++i) {
            const float y = 70.0f + i * 26;
            p.StrokeLine({34.0f + i * 10, y + 40}, {104, y - 4}, 12 - i * 3.0f,
                         render::Paint::Solid(art::WithAlpha(Color::Hex(0xffd86b), 0.75f - i * 0.2f)));
        }
        const Vec2 c{126, 78};
        // The darker star is 6 pixels larger at the tips and 3 at the inner corners, which leaves
        // a rim around the bright one.
        p.FillPolygon(StarPoints(c, 52, 22), render::Paint::Solid(Color::Hex(0xc9741a)));
        p.FillPolygon(StarPoints(c, 46, 19), render::Paint::Radial(c, 46, Color::Hex(0xfff6c8), Color::Hex(0xffb52e)));
        for (Vec2 dot : {Vec2{40, 36}, Vec2{164, 158}, Vec2{60, 160}, Vec2{172, 30}})
            p.FillCircle(dot, 4, render::Paint::Solid(art::WithAlpha(Color::White(), 0.8f)));
    });
    return icon;
}

// The play screen's button: four tiles on a purple round button, in the look of the others.
const art::SpritePtr& AppsButton() {
    static const art::SpritePtr button = art::Bake("button_more_games", 128, 128, 100, [](render::Painter& p) {
        const Color color = Color::Hex(0x8e6cf0);
        const Vec2 c{64, 62};
        // Painted from back to front: a dark disc 5 pixels lower for depth, then a rim that shows
        // 4 pixels wide around the face.
        p.FillCircle(c + Vec2{0, 5}, 58, render::Paint::Solid(art::Darker(color, 0.35f)));
        p.FillCircle(c, 58, render::Paint::Solid(art::Darker(color, 0.25f)));
        p.FillCircle(c, 54, render::Paint::Linear({0, 8}, art::Lighter(color, 0.3f), {0, 116}, color));
        art::FillTurnedEllipse(p, {44, 30}, {22, 10}, -30, render::Paint::Solid(art::WithAlpha(Color::White(), 0.45f)));
        // Tiles of 22 pixels starting at 38 and 68 leave a gap of 8 and span 38 to 90, centred on
        // the button's x of 64; the rows centre on its y of 62 in the same way.
        for (float x : {38.0f, 68.0f})
            for (float y : {36.0f, 66.0f}) p.FillRoundedRect({x, y, 22, 22}, 6, render::Paint::Solid(Color::White()));
    });
    return button;
}

// A tinted pill with a bound white caption.
ui::Image* Pill(Object* o, Color color) {
    // The sprite is white to light grey, so the image's colour tints it and one picture serves
    // every pill.
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = PillSprite();
    image->type = ui::Image::Type::Sliced;
    image->color = color;
    return image;
}

void WhiteCaption(Object* parent, const char* name, Vec2 size, float fontSize, const char* key) {
    ui::Text* text = Caption(parent, name, {0.5f, 0.5f}, {0, 0}, size, fontSize, key, Color::White());
    // Caption sets the brown style, so the default one must replace it afterwards.
    text->fontMaterial = &LanguageStyle("en", TextStyle::Default);
}

// Adds no picture of its own: each caller puts an Image on the same object first.
ui::Button* Pressable(Object* o, std::function<void()> onClick) {
    auto* button = o->AddComponent<ui::Button>();
    button->onClick = std::move(onClick);
    return button;
}

} // namespace

const art::SpritePtr& PillSprite() {
    static const art::SpritePtr pill = [] {
        art::SpritePtr sprite = art::Bake("pill", 128, 128, 100, [](render::Painter& p) {
            p.FillRoundedRect({2, 8, 124, 118}, 48, render::Paint::Solid(Color::Hex(0x000000, 0.22f)));
            p.FillRoundedRect({2, 2, 124, 118}, 48, render::Paint::Linear({0, 2}, Color::White(), {0, 120}, Color::Hex(0xe6e6e6)));
            art::FillTurnedEllipse(p, {40, 22}, {22, 7}, 0, render::Paint::Solid(art::WithAlpha(Color::White(), 0.5f)));
        });
        // The borders equal the corner radius, so slicing stretches the middle 32 pixels (128 - 2
        // × 48) and keeps the round ends in shape. They are set inside the initializer, before any
        // caller gets the sprite.
        sprite->border = {48, 48, 48, 48};
        return sprite;
    }();
    return pill;
}

Object* BuildMoreGamesPopup(Object* canvas) {
    const art::ArtBook& art = art::Art();
    // Built hidden. The component sits on the popup itself, above the tile whose press handler
    // keeps a plain pointer to it.
    Object* popup = FullScreenImage(canvas, "panel_MoreGamesPopup", Color::Hex(0x000000, 0.6f), false);
    auto* moreGames = popup->AddComponent<CS_MoreGames>();

    Object* card = CenteredBox(popup, "image_MoreGamesCard", {900, 900}, 0);
    SlicedPanel(card);
    Caption(card, "text_MoreGamesTitle", {0.5f, 1}, {0, -90}, {700, 100}, 64, "MoreGames", Color::White());
    Caption(card, "text_MoreGamesScript", {0.5f, 1}, {0, -185}, {800, 80}, 40, "MoreGamesScript", kBrown);

    // The promoted game: the whole tile is its button.
    Object* tile = card->CreateChild("Click_Vellox");
    PlaceRect(tile, {0.5f, 0.5f}, {0, 10}, {760, 280});
    Pill(tile, Color::Hex(0xffe7c2));
    Pressable(tile, [moreGames] { moreGames->Click_Vellox(); });
    // In the 760-wide tile the icon covers 40 to 260 from the left and the download pill 390 to
    // 730, so they stay apart.
    Picture(tile, "image_PromoIcon", {0, 0.5f}, {150, 0}, {220, 220}, PromoIcon());
    Object* download = tile->CreateChild("image_Download");
    PlaceRect(download, {1, 0.5f}, {-200, 0}, {340, 130});
    // The pill only looks like a button: it takes no presses, so that they reach the tile behind
    // it.
    Pill(download, Color::Hex(0x4cbf56))->raycastTarget = false;
    WhiteCaption(download, "text_Download", {310, 110}, 50, "Download");

    // The store's in-app review, asked for by the player here only.
    Object* rate = card->CreateChild("Click_GooglePlayReview");
    PlaceRect(rate, {0.5f, 0}, {0, 150}, {460, 130});
    Pill(rate, Color::Hex(0xf08a24));
    Pressable(rate, [] {
        // Looked up at each press rather than captured, so a press does nothing while no review
        // object exists.
        if (CS_AndroidInAppReview* review = CS_AndroidInAppReview::AndroidInAppReview.get()) review->GooglePlayReview();
    });
    WhiteCaption(rate, "text_Rate", {420, 110}, 54, "Rate");

    Object* close = card->CreateChild("Click_CloseMoreGames");
    // Its centre lies 40 units inside the card's corner and its half size is 60, so it sticks out
    // 20 units past both edges.
    PlaceRect(close, {1, 1}, {-40, -40}, {120, 120});
    close->AddComponent<ui::Image>()->sprite = art.buttons.close;
    // Only hides the popup; its objects stay for the next opening.
    Pressable(close, [popup] { popup->SetActive(false); });
    return popup;
}

Object* BuildMoreGamesButton(Object* panelMain) {
    Object* panel = panelMain->CreateChild("go_Panel_MoreGames");
    // Between the bomb and the skin toggle, beside the box's bottom.
    const play_layout::Layout layout = play_layout::ForScreen();
    PlaceRect(panel, {0.5f, 0.5f}, layout.moreGames, {130, 130});
    // Scales the whole panel, so the button and its caption shrink or grow together. The layout is
    // read once, when the panel is built.
    panel->transform().localScale = {layout.scale, layout.scale, 1};
    // A separate component from the popup's: this one handles the press that opens, the popup's
    // own the press on the promoted game.
    auto* moreGames = panel->AddComponent<CS_MoreGames>();
    Object* button = panel->CreateChild("Click_MoreGames");
    button->AddComponent<ui::RectTransform>()->Stretch();
    button->AddComponent<ui::Image>()->sprite = AppsButton();
    Pressable(button, [moreGames] { moreGames->Click_MoreGames(); });
    // Anchored to the button's bottom edge with its centre 24 units below, the 48-unit-high
    // caption starts right where the button ends.
    OverScenery(Caption(button, "caption", {0.5f, 0}, {0, -24}, {220, 48}, 36, "MoreGames", Color::Hex(0x5a3a22)));
    return panel;
}

void BakeMoreGamesArt() {
    // The results are ignored: each call fills that function's static sprite, so building the
    // popup or the button later finds it drawn.
    PromoIcon();
    AppsButton();
    PillSprite();
}
