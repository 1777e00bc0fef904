// The driver's view of the reward popup: which panels show, their texts, the animators, and each
// flying bomb of the pool. Nothing in the game opens the popup, so the command "newAnimal" does,
// as the developer tools would, or runs a watched video's reward (`AfterAds`).
#include "app/HeadlessDriver.h"

#include "Script/UI/InGame/CS_UI_FlyingBombToButton.h"
#include "Script/UI/InGame/CS_UI_NewAnimal.h"
#include "platform/engine/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

bool Shown(const mb::engine::Ref<mb::engine::Object>& o) { return o && o->activeSelf(); }

json TextOf(const mb::ui::Text* text) { return text ? json(text->text) : json(nullptr); }

void AddNewAnimalState(json& state) {
    const CS_UI_NewAnimal* popup = CS_UI_NewAnimal::instance.get();
    if (!popup) {
        state["newAnimal"] = nullptr;
        return;
    }
    json pool = json::array();
    for (const CS_UI_FlyingBombToButton* bomb : popup->pool_FlyingBomb) {
        const mb::engine::Object* o = bomb->gameObject();
        const auto* image = o->GetComponent<mb::ui::Image>();
        const auto* rect = o->GetComponent<mb::ui::RectTransform>();
        const mb::Vec2 at = rect ? rect->screenPosition() : mb::Vec2{};
        pool.push_back({{"shown", o->activeSelf()},
                        {"flying", bomb->b_Fly},
                        {"alpha", image ? image->color.a : 0.0f},
                        {"x", at.x},
                        {"y", at.y}});
    }
    const mb::engine::Object* target = popup->flyingTargetImage ? popup->flyingTargetImage->gameObject() : nullptr;
    const auto* targetRect = target ? target->GetComponent<mb::ui::RectTransform>() : nullptr;
    const mb::Vec2 landing = targetRect ? targetRect->screenPosition() : mb::Vec2{};
    state["newAnimal"] = {{"dragon", Shown(popup->panel_Reward_Dragon)},
                          {"score", Shown(popup->panel_Reward_Score)},
                          {"rewardPopup", Shown(popup->popup_Reward_Score)},
                          {"closeDragon", Shown(popup->button_Close_Dragon)},
                          {"closeScore", Shown(popup->button_Close_Score)},
                          {"title", TextOf(popup->text_Bonus_Score_Title)},
                          {"scriptDragon", TextOf(popup->text_Reward_Script_Ads_Dragon)},
                          {"scriptScore", TextOf(popup->text_Reward_Script_Ads_Score)},
                          {"buttonAds", TextOf(popup->text_Button_Ads)},
                          {"buttonClose", TextOf(popup->text_Button_Close)},
                          {"animDragon", popup->anim_Dragon ? json(popup->anim_Dragon->playing()) : json(nullptr)},
                          {"animScore", popup->anim_Score ? json(popup->anim_Score->playing()) : json(nullptr)},
                          {"lastAdsButtonClickedTime", popup->lastAdsButtonClickedTime.Seconds()},
                          {"index", popup->index_Pool_FlyingBomb},
                          {"pool", std::move(pool)},
                          {"landing", {{"x", landing.x}, {"y", landing.y}}}};
}

json NewAnimalCommand(const json& r) {
    CS_UI_NewAnimal* popup = CS_UI_NewAnimal::instance.get();
    if (!popup) throw DriverError("no game scene");
    // Either the opener's two values or a reward type; checked whole before anything acts.
    const bool open = r.contains("level") || r.contains("isNewAnimal");
    const bool reward = r.contains("afterAds");
    if (open == reward) throw DriverError("newAnimal: give level and isNewAnimal, or afterAds");
    if (reward) {
        popup->AfterAds(driver::Whole(r, "afterAds", -1000000, 1000000));
        return json::object();
    }
    const int level = driver::Whole(r, "level", -1000000, 1000000);
    const bool isNewAnimal = driver::Boolean(r, "isNewAnimal");
    popup->OpenPopup(level, isNewAnimal);
    return json::object();
}

} // namespace

void AddNewAnimalDriver(HeadlessDriver& driver) {
    driver.AddStateSection(AddNewAnimalState);
    driver.AddCommand("newAnimal", NewAnimalCommand);
}
