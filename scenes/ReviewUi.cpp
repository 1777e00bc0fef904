// Layout of the review prompt, in canvas units of the game canvas (1080 × 1920 reference). The
// cards stay under 1000 units high so that they fit a landscape screen (1080 units high). The
// thank-you panel is the prompt's sibling: the prompt hides itself right after showing it.
#include "scenes/ReviewUi.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/AskReview/UI_Toggle_star.h"
#include "platform/engine/Object.h"
#include "platform/render/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "scenes/GameUiParts.h"
#include "scenes/MoreGamesUi.h"
#include "scenes/UiParts.h"
#include "scenes/art/Art.h"
#include "scenes/art/Brush.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace mb;
using namespace mb::engine;

namespace {

constexpr int kStars = 5;
constexpr float kStarSize = 150;
constexpr float kStarSpacing = 160;
const Color kBrown = Color::Hex(0x6b4423);

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner) {
    std::vector<Vec2> points;
    for (int i = 0; i < 10; ++i) {
        const float a = (-90 + i * 36.0f) * 3.14159265f / 180;
        const float r = i % 2 ? inner : outer;
        points.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return points;
}

// A five-pointed star with slightly rounded tips: an outline, the face and, when lit, a shine.
art::SpritePtr StarSprite(const char* name, Color edge, Color light, Color face, bool shine) {
    return art::Bake(name, 128, 128, 100, [=](render::Painter& p) {
        const Vec2 c{64, 68};
        p.FillPolygon(StarPoints(c + Vec2{0, 4}, 62, 27), render::Paint::Solid(art::WithAlpha(Color::Hex(0x5a3a22), 0.25f)));
        p.FillPolygon(StarPoints(c, 62, 27), render::Paint::Solid(edge));
        p.FillPolygon(StarPoints(c, 52, 22), render::Paint::Radial(c - Vec2{8, 12}, 60, light, face));
        if (shine) art::FillTurnedEllipse(p, {50, 44}, {12, 6}, -35, render::Paint::Solid(art::WithAlpha(Color::White(), 0.7f)));
    });
}

// [0] empty, [1] lit.
const std::array<art::SpritePtr, 2>& StarSprites() {
    static const std::array<art::SpritePtr, 2> sprites{
        StarSprite("review_star_empty", Color::Hex(0xc9a77f), Color::Hex(0xfff8ea), Color::Hex(0xeedfc6), false),
        StarSprite("review_star_lit", Color::Hex(0xd9822b), Color::Hex(0xfff6b8), Color::Hex(0xffc21f), true)};
    return sprites;
}

// A pill button with a bound white caption.
ui::Button* PillButton(Object* parent, const char* name, Vec2 at, Vec2 size, Color color, const char* key) {
    Object* o = parent->CreateChild(name);
    PlaceRect(o, {0.5f, 0.5f}, at, size);
    auto* image = o->AddComponent<ui::Image>();
    image->sprite = PillSprite();
    image->type = ui::Image::Type::Sliced;
    image->color = color;
    auto* button = o->AddComponent<ui::Button>();
    ui::Text* caption = Caption(o, "caption", {0.5f, 0.5f}, {0, 0}, {size.x - 20, size.y - 10}, 54, key, Color::White());
    caption->fontMaterial = &LanguageStyle("en", TextStyle::Default);
    return button;
}

Object* BuildThanksPanel(Object& canvas) {
    Object* panel = FullScreenImage(&canvas, "go_Panel_ThanksForReview", Color::Hex(0x000000, 0.55f), false);
    Object* card = CenteredBox(panel, "image_ThanksCard", {860, 520}, 0);
    SlicedPanel(card);
    Picture(card, "image_ThanksStar", {0.5f, 1}, {0, -100}, {130, 130}, StarSprites()[1]);
    Caption(card, "text_ThanksForReview", {0.5f, 0.5f}, {0, 0}, {780, 110}, 54, "ThanksForReview", kBrown);
    PillButton(card, "Click_CloseThanks", {0, -160}, {380, 130}, Color::Hex(0xf08a24), "OK")->onClick = [panel] {
        panel->SetActive(false);
    };
    return panel;
}

CS_AskReivew* BuildPrompt(Object& canvas, Object* thanks) {
    const art::ArtBook& art = art::Art();
    Object* popup = FullScreenImage(&canvas, "askReivewPopup", Color::Hex(0x000000, 0.55f), false);
    auto* prompt = popup->AddComponent<CS_AskReivew>();
    prompt->go_Panel_ThanksForReview = thanks;

    Object* card = CenteredBox(popup, "image_ReviewCard", {940, 760}, 0);
    SlicedPanel(card);
    Caption(card, "text_ReviewTitle", {0.5f, 1}, {0, -100}, {760, 100}, 64, "ReviewTitle", Color::White());
    Caption(card, "text_ReviewMessage", {0.5f, 1}, {0, -200}, {820, 80}, 42, "ReviewMessage", kBrown);

    // The stars in display order, left to right: myIndex counts from 0 on the left.
    Object* row = card->CreateChild("stars");
    PlaceRect(row, {0.5f, 0.5f}, {0, 20}, {kStars * kStarSpacing, kStarSize});
    for (int i = 0; i < kStars; ++i) {
        Object* o = row->CreateChild(("star_" + std::to_string(i)).c_str());
        PlaceRect(o, {0.5f, 0.5f}, {(i - (kStars - 1) / 2.0f) * kStarSpacing, 0}, {kStarSize, kStarSize});
        o->AddComponent<ui::Image>()->sprite = StarSprites()[0];
        auto* star = o->AddComponent<UI_Toggle_star>();
        star->sprites_Toggle = StarSprites();
        star->myIndex = i;
        o->AddComponent<ui::Button>()->onClick = [star] { star->Click_This(); };
        prompt->toggle_Stars.push_back(star);
    }

    // Locked until a star is chosen (the prompt locks it again when it starts).
    ui::Button* confirm = PillButton(card, "button_Review", {0, -230}, {440, 140}, Color::Hex(0xf08a24), "Rate");
    confirm->onClick = [prompt] { prompt->Click_Review(); };
    confirm->interactable = false;
    prompt->button_Review = confirm;

    // Not rating at all is a choice too: the prompt just goes away.
    Object* close = card->CreateChild("Click_CloseReview");
    PlaceRect(close, {1, 1}, {-40, -40}, {120, 120});
    close->AddComponent<ui::Image>()->sprite = art.buttons.close;
    close->AddComponent<ui::Button>()->onClick = [popup] { popup->SetActive(false); };
    return prompt;
}

} // namespace

void BuildReviewUi(CS_PlayController& pc, Object& canvas, Object& panelMain) {
    pc.go_Panel_MoreGames = BuildMoreGamesButton(&panelMain);
    // Both open over the game-over panel; the prompt hides as the thank-you panel shows.
    Object* thanks = BuildThanksPanel(canvas);
    pc.askReivewPopup = BuildPrompt(canvas, thanks);
}

void BakeReviewArt() { StarSprites(); }
