// The driver's view of the play screen's panels: which of them show, the picture on the
// game-over panel and the shares handed to a recording share sheet.
#include "app/HeadlessDriver.h"

#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_NewRecord.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "platform/device/Device.h"
#include "platform/engine/Object.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

json Showing(const mb::engine::Ref<mb::engine::Object>& object) {
    return object ? json(object->activeInHierarchy()) : json(nullptr);
}

void AddPanelState(json& state) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    if (!play) {
        state["panels"] = nullptr;
        return;
    }
    json panels = {{"main", Showing(play->panel_Main)},
                   {"pause", Showing(play->panel_Pause)},
                   {"gameOver", Showing(play->panel_GameOver)},
                   {"input", Showing(play->panel_Input)}};
    json picture = nullptr;
    if (play->UI_Share && play->UI_Share->rawImage_ScreenShot) {
        const auto& sprite = play->UI_Share->rawImage_ScreenShot->sprite;
        if (sprite && sprite->texture) picture = {{"width", sprite->texture->width()}, {"height", sprite->texture->height()}};
    }
    panels["screenshot"] = picture;
    state["panels"] = panels;

    json shares = nullptr;
    if (auto* sheet = dynamic_cast<mb::device::RecordingShareSheet*>(&mb::device::Device::Current().GetShareSheet())) {
        shares = json::array();
        for (const auto& call : sheet->Calls())
            shares.push_back({{"file", call.file.string()}, {"mimeType", call.mimeType}, {"message", call.message}, {"title", call.title}});
    }
    state["shares"] = shares;
}

json SpriteName(const std::shared_ptr<mb::render::Sprite>& sprite) {
    return sprite && sprite->texture ? json(sprite->texture->name()) : json(nullptr);
}

json ImageState(const mb::ui::Image* image) {
    if (!image) return nullptr;
    return {{"shown", image->gameObject()->activeInHierarchy()}, {"alpha", image->color.a}, {"sprite", SpriteName(image->sprite)}};
}

// The skin toggle and the level chart; the toggle's press rect is the button's own rect.
void AddSkinState(json& state) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    if (!play) {
        state["skin"] = nullptr;
        return;
    }
    json skin;
    skin["name"] = CS_GameInstance::GameInstance ? json(CS_GameInstance::GameInstance->save_Common.SkinName) : json(nullptr);
    skin["toggle0"] = Showing(play->go_SkinToggle_0);
    skin["toggle1"] = Showing(play->go_SkinToggle_1);
    const mb::engine::Object* button = play->go_SkinToggle_0 ? play->go_SkinToggle_0->parent() : nullptr;
    skin["toggleRect"] = ScreenRect(button);
    skin["toggleBg"] = ImageState(play->image_SkinToggle_Bg);
    skin["toggleSunset0"] = ImageState(play->image_SkinToggle_0);
    skin["toggleSunset1"] = ImageState(play->image_SkinToggle_1);
    skin["chart"] = play->sr_CircleOfEvolution ? SpriteName(play->sr_CircleOfEvolution->sprite) : json(nullptr);
    skin["background"] = play->sr_Bg ? SpriteName(play->sr_Bg->sprite) : json(nullptr);
    state["skin"] = skin;
}

json BarState(const mb::ui::Slider* bar) {
    if (!bar) return nullptr;
    json out = ScreenRect(bar->gameObject());
    out["value"] = bar->value();
    out["shown"] = bar->gameObject()->activeInHierarchy();
    return out;
}

// The game-over card's bars, banner and record views, with their screen rects.
void AddGameOverPanelState(json& state) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    const CS_UI_GameOver* view = play ? play->UI_GameOver : nullptr;
    if (!view) {
        state["gameOverPanel"] = nullptr;
        return;
    }
    json panel;
    panel["barLast"] = BarState(view->slider_Last);
    panel["barCurrent"] = BarState(view->slider_Currnet);
    const mb::engine::Object* card = view->text_Score ? view->text_Score->gameObject()->parent() : nullptr;
    panel["cardRect"] = ScreenRect(card);
    mb::engine::Object* banner = play->panel_GameOver ? play->panel_GameOver->FindChild("panel_GameOverColumn") : nullptr;
    if (banner) banner = banner->FindChild("Click_Banner");
    panel["bannerRect"] = ScreenRect(banner);
    panel["newRecord"] = Showing(view->panel_NewRecord);
    panel["scoreTitle"] = Showing(view->go_Score_Title);
    panel["newRecordFail"] = play->uI_NewRecord ? Showing(play->uI_NewRecord->panel_NewRecordFail) : json(nullptr);
    state["gameOverPanel"] = panel;
}

} // namespace

void AddPanelDriver(HeadlessDriver& driver) {
    driver.AddStateSection(AddPanelState);
    driver.AddStateSection(AddSkinState);
    driver.AddStateSection(AddGameOverPanelState);
}

json ScreenRect(const mb::engine::Object* object) {
    const auto* rect = object ? object->GetComponent<mb::ui::RectTransform>() : nullptr;
    if (!rect) return nullptr;
    const mb::Rect r = rect->screenRect();
    return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
}
