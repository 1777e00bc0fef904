// The driver's view of the review prompt, the more-games popup and the links the game opened,
// with the screen rects a pointer presses.
#include "app/HeadlessDriver.h"

#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/AskReview/UI_Toggle_star.h"
#include "platform/device/Device.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

using nlohmann::json;

namespace {

json Showing(const mb::engine::Object* object) { return object ? json(object->activeInHierarchy()) : json(nullptr); }

mb::engine::Object* Find(const char* scene, const char* name) {
    mb::engine::Scene* s = mb::engine::SceneManager::GetSceneByName(scene);
    return s ? s->FindObject(name) : nullptr;
}

json SpriteName(const mb::ui::Image* image) {
    return image && image->sprite && image->sprite->texture ? json(image->sprite->texture->name()) : json(nullptr);
}

void AddReviewState(json& state) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    const CS_AskReivew* prompt = play ? play->askReivewPopup : nullptr;
    if (!prompt) {
        state["review"] = nullptr;
        return;
    }
    json review;
    review["prompt"] = Showing(prompt->gameObject());
    review["thanks"] = Showing(prompt->go_Panel_ThanksForReview.get());
    review["count"] = prompt->count_Star;
    json stars = json::array();
    for (const UI_Toggle_star* star : prompt->toggle_Stars) {
        if (!star) continue;
        const auto* image = star->gameObject()->GetComponent<mb::ui::Image>();
        stars.push_back({{"index", star->myIndex}, {"lit", star->b_On}, {"sprite", SpriteName(image)},
                         {"rect", ScreenRect(star->gameObject())}});
    }
    review["stars"] = stars;
    const mb::ui::Button* confirm = prompt->button_Review;
    review["confirm"] = confirm ? json{{"interactable", confirm->interactable}, {"rect", ScreenRect(confirm->gameObject())}}
                                : json(nullptr);
    review["closeRect"] = ScreenRect(Find("Scene_Game", "Click_CloseReview"));
    review["thanksCloseRect"] = ScreenRect(Find("Scene_Game", "Click_CloseThanks"));
    const mb::engine::Object* button = play->go_Panel_MoreGames ? play->go_Panel_MoreGames->FindChild("Click_MoreGames") : nullptr;
    review["moreGamesButton"] = button && button->activeInHierarchy() ? ScreenRect(button) : json(nullptr);
    state["review"] = review;
}

void AddMoreGamesState(json& state) {
    CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (!scenes || !scenes->panel_MoreGamesPopup) {
        state["moreGames"] = nullptr;
    } else {
        state["moreGames"] = {{"shown", Showing(scenes->panel_MoreGamesPopup.get())},
                              {"crossPromoRect", ScreenRect(Find("Scene_Master", "Click_Vellox"))},
                              {"rateRect", ScreenRect(Find("Scene_Master", "Click_GooglePlayReview"))},
                              {"closeRect", ScreenRect(Find("Scene_Master", "Click_CloseMoreGames"))}};
    }

    json links = nullptr;
    if (auto* opener = dynamic_cast<mb::device::RecordingUrlOpener*>(&mb::device::Device::Current().GetUrlOpener()))
        links = opener->Calls();
    state["links"] = links;
}

} // namespace

void AddReviewDriver(HeadlessDriver& driver) {
    driver.AddStateSection(AddReviewState);
    driver.AddStateSection(AddMoreGamesState);
}
