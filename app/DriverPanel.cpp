// The driver's view of the play screen's panels: which of them show, the picture on the
// game-over panel and the shares handed to a recording share sheet.
#include "app/HeadlessDriver.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "platform/device/Device.h"
#include "platform/engine/Object.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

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

} // namespace

void AddPanelDriver(HeadlessDriver& driver) { driver.AddStateSection(AddPanelState); }
