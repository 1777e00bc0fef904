#include "Script/CS_MoreGames.h"

#include "Script/CS_SceneController.h"
#include "Script/StoreLinks.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

void CS_MoreGames::Click_MoreGames() {
    CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (!scenes || !scenes->panel_MoreGamesPopup) {
        mb::log::Warning("Click_MoreGames: the master scene has no more-games popup");
        return;
    }
    scenes->panel_MoreGamesPopup->SetActive(true);
}

void CS_MoreGames::Click_Vellox() {
    OpenStoreLink(mb::settings::Settings::Current().GetString("links.crossPromoUrl"), "Click_Vellox");
}
