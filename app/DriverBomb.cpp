// The driver's view of the bomb item: the bombs in hand, whether the game's video bomb was
// granted, which pages and marks show, the badges' texts, the selected piece, and each piece in
// play with its highlight and its place on screen (so a test can press on it). The command
// "bomb" sets the count and the video-bomb flag, as a reward would, and redraws the badges.
#include "app/HeadlessDriver.h"

#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_BombCountNum.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"

#include <algorithm>

using nlohmann::json;

namespace {

bool Shown(const mb::engine::Ref<mb::engine::Object>& o) { return o && o->activeSelf(); }

json PoolIndex(const CS_PlayController& pc, const CS_Bubble* b) {
    auto it = std::find(pc.pool_Bubble.begin(), pc.pool_Bubble.end(), b);
    return b && it != pc.pool_Bubble.end() ? json(it - pc.pool_Bubble.begin()) : json(nullptr);
}

const char* MaterialName(const CS_PlayController& pc, const mb::render::SpriteRenderer& sr) {
    if (sr.sharedMaterial() == pc.MTLI_Bubble_Default.get()) return "default";
    if (sr.sharedMaterial() == pc.MTLI_Bubble_Selected.get()) return "selected";
    return "other";
}

void AddBombState(json& state) {
    const CS_PlayController* pc = CS_PlayController::PlayController.get();
    const CS_UI_UseItem* item = CS_UI_UseItem::instance.get();
    if (!pc || !item) {
        state["bomb"] = nullptr;
        return;
    }
    json badges = json::array();
    for (const CS_UI_BombCountNum* badge : item->all_BombCountNums) {
        const bool shown = badge && badge->gameObject()->activeSelf();
        badges.push_back(shown && badge->text_Num ? json(badge->text_Num->text) : json(nullptr));
    }
    json pieces = json::array();
    const mb::render::Camera* camera = item->mainCamera;
    for (const CS_Bubble* b : pc->list_Active_Bubbles) {
        if (!b || !b->sr_Main) continue;
        const mb::Vec3 at = b->gameObject()->position();
        const mb::Vec3 screen = camera ? camera->WorldToScreenPoint(at) : mb::Vec3{};
        pieces.push_back({{"index", PoolIndex(*pc, b)},
                          {"level", b->myNumber},
                          {"material", MaterialName(*pc, *b->sr_Main)},
                          {"blend", b->sr_Main->drawMaterial().GetFloat(CS_UI_UseItem::kHitEffectBlend)},
                          {"tintWhite", b->sr_Main->color == mb::Color::White()},
                          {"screenX", screen.x},
                          {"screenY", screen.y}});
    }
    const mb::engine::Object* fire = item->go_Panel_UseItem ? item->go_Panel_UseItem->FindChild("ExplodeBubble") : nullptr;
    state["bomb"] = {{"Bomb", pc->Bomb},
                     {"bomb_Added", pc->bomb_Added},
                     {"button", Shown(pc->go_UseItemButton)},
                     {"addMark", Shown(item->go_AddMark)},
                     {"pages",
                      {{"item", Shown(item->go_Panel_Item)},
                       {"selectBlock", Shown(item->go_Panel_SelectBlock)},
                       {"useItem", Shown(item->go_Panel_UseItem)},
                       {"bgGradient", Shown(item->go_Panel_Bg_Gradient)},
                       {"bgFlat", Shown(item->go_Panel_Bg_Flat)}}},
                     {"selected", PoolIndex(*pc, item->selected_Bubble)},
                     {"badges", badges},
                     {"anim", item->anim ? json(item->anim->playing()) : json(nullptr)},
                     {"buttonRect", ScreenRect(pc->go_UseItemButton.get())},
                     {"fireRect", ScreenRect(fire)},
                     {"inPlay", pieces}};
}

json SetBombs(const json& r) {
    CS_PlayController* pc = CS_PlayController::PlayController.get();
    CS_UI_UseItem* item = CS_UI_UseItem::instance.get();
    if (!pc || !item) throw DriverError("no game scene");
    // Both fields are checked before either takes effect.
    const bool hasCount = r.contains("count"), hasAdded = r.contains("added");
    if (!hasCount && !hasAdded) throw DriverError("bomb: give count or added");
    const int count = hasCount ? driver::Whole(r, "count", 0, 1000000) : pc->Bomb;
    const bool added = hasAdded ? driver::Boolean(r, "added") : pc->bomb_Added;
    pc->Bomb = count;
    pc->bomb_Added = added;
    item->RefreshAllBombCountNum();
    return {{"Bomb", pc->Bomb}, {"bomb_Added", pc->bomb_Added}};
}

} // namespace

void AddBombDriver(HeadlessDriver& driver) {
    driver.AddStateSection(AddBombState);
    driver.AddCommand("bomb", SetBombs);
}
