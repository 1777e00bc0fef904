// The driver's view of the play screen's layout: the screen rects (pixels, origin top left) of
// the box, the held piece's lane, the score, best and next groups, the rank bar and label, the
// buttons and each open panel, so that tests can check they lie inside the window and clear of
// each other at any window shape.
#include "app/HeadlessDriver.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "scenes/GameUi.h"
#include "scenes/PlayLayout.h"

#include <algorithm>
#include <optional>

using nlohmann::json;
using mb::Rect;
using mb::engine::Object;

namespace {

std::optional<Rect> Union(std::optional<Rect> a, std::optional<Rect> b) {
    if (!a) return b;
    if (!b) return a;
    const float left = std::min(a->x, b->x), top = std::min(a->y, b->y);
    const float right = std::max(a->x + a->w, b->x + b->w), bottom = std::max(a->y + a->h, b->y + b->h);
    return Rect{left, top, right - left, bottom - top};
}

json ToJson(const std::optional<Rect>& r) {
    if (!r) return nullptr;
    return {{"x", r->x}, {"y", r->y}, {"w", r->w}, {"h", r->h}};
}

std::optional<Rect> UiRect(const Object* o) {
    const auto* rect = o ? o->GetComponent<mb::ui::RectTransform>() : nullptr;
    if (!rect) return std::nullopt;
    return rect->screenRect();
}

/// An object's rect with its captions (its direct children's), such as a button and its label.
std::optional<Rect> WithCaptions(const Object* o) {
    std::optional<Rect> r = UiRect(o);
    if (!o) return r;
    for (const auto& child : o->children())
        if (child->name() == "caption" && child->activeSelf()) r = Union(r, UiRect(child.get()));
    return r;
}

std::optional<Rect> Named(const Object* root, const char* name) {
    return root ? WithCaptions(root->FindChild(name)) : std::nullopt;
}

// What a panel draws, without its full-screen backdrops: the rects of the topmost active objects
// under it that draw something and are not stretched over their parent.
void PanelContent(const Object* o, std::optional<Rect>& out) {
    for (const auto& child : o->children()) {
        if (!child->activeSelf()) continue;
        const auto* rect = child->GetComponent<mb::ui::RectTransform>();
        const bool stretched = rect && (rect->anchorMin.x != rect->anchorMax.x || rect->anchorMin.y != rect->anchorMax.y);
        if (!stretched && child->GetComponent<mb::ui::Graphic>()) out = Union(out, UiRect(child.get()));
        else PanelContent(child.get(), out);
    }
}

std::optional<Rect> WorldRect(const mb::render::Camera& camera, float left, float bottom, float right, float top) {
    const mb::Vec3 a = camera.WorldToScreenPoint({left, top, 0});
    const mb::Vec3 b = camera.WorldToScreenPoint({right, bottom, 0});
    return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

std::optional<Rect> SpriteRect(const mb::render::Camera& camera, const mb::render::SpriteRenderer* sr) {
    if (!sr || !sr->sprite) return std::nullopt;
    const mb::Vec3 at = sr->gameObject()->position();
    const mb::Vec3 scale = sr->gameObject()->transform().localScale;
    const mb::Vec2 size = sr->sprite->worldSize();
    const mb::Vec2 pivot = sr->sprite->pivot;
    const float w = size.x * scale.x, h = size.y * scale.y;
    return WorldRect(camera, at.x - pivot.x * w, at.y - pivot.y * h, at.x + (1 - pivot.x) * w, at.y + (1 - pivot.y) * h);
}

// The panels and pages the play screen can show, master ones included.
const char* const kPanels[] = {"panel_GameOver",       "panel_Pause",          "RankingPanel",       "panel_NickNameInput",
                               "go_Panel_Item",        "go_Panel_SelectBlock", "go_Panel_UseItem",   "panel_Reward_Dragon",
                               "panel_Reward_Score",   "popup_Reward_Score",   "askReivewPopup",     "go_Panel_ThanksForReview",
                               "panel_MoreGamesPopup", "ErrorMessagePopup",    "go_Panel_Quit"};

void AddLayoutState(json& state) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    const mb::render::Camera* camera = mb::render::Camera::main();
    if (!play || !camera) {
        state["layout"] = nullptr;
        return;
    }
    const mb::Vec2 screen = mb::render::ScreenSize();
    json layout;
    layout["screen"] = {{"w", screen.x}, {"h", screen.y}};
    // The box: its frame and the floor strip under it.
    std::optional<Rect> box = SpriteRect(*camera, play->sr_BoxFrame);
    for (const auto& floor : play->go_Floor)
        if (floor && floor->activeSelf()) box = Union(box, SpriteRect(*camera, floor->GetComponent<mb::render::SpriteRenderer>()));
    layout["box"] = ToJson(box);
    // The lane: wherever the largest piece that can be held (level 7, at the size pieces are made
    // at now) may hang, at the play controller's height, between the walls.
    const float y = play->gameObject()->position().y;
    const float r = play_layout::LargestHeldRadius();
    layout["lane"] = ToJson(WorldRect(*camera, -CS_PlayController::kBoxHalfWidth, y - r, CS_PlayController::kBoxHalfWidth, y + r));

    const Object* main = play->panel_Main.get();
    layout["score"] = ToJson(Union(Named(main, "tmp_Score"), Named(main, "text_Score")));
    layout["best"] = ToJson(Union(Named(main, "tmp_BestScore"), Named(main, "image_BestScore_Bg")));
    layout["next"] = ToJson(Union(Named(main, "tmp_NextFruit_Next"), Named(main, "image_NextFruit_Bg")));
    layout["rankBar"] = ToJson(Named(main, "slider_Rank"));
    layout["rankLabel"] = ToJson(Named(main, "PercentRanking"));
    json buttons;
    buttons["pause"] = ToJson(Named(main, "Click_PauseButton"));
    buttons["ranking"] = ToJson(Named(main, "Click_OpenRanking"));
    buttons["bomb"] = ToJson(Named(main, "go_UseItemButton"));
    buttons["moreGames"] = ToJson(main ? WithCaptions(main->FindChild("Click_MoreGames")) : std::nullopt);
    buttons["skin"] = ToJson(Named(main, "Click_SkinToggle"));
    layout["buttons"] = buttons;

    json panels = json::object();
    for (const char* name : kPanels) {
        const Object* panel = mb::engine::FindObject(name);
        if (!panel || !panel->activeInHierarchy()) continue;
        std::optional<Rect> content;
        PanelContent(panel, content);
        panels[name] = ToJson(content);
    }
    layout["panels"] = panels;
    state["layout"] = layout;
}

} // namespace

void AddLayoutDriver(HeadlessDriver& driver) { driver.AddStateSection(AddLayoutState); }
