// The more-games actions: the play screen's more-games button shows the master scene's
// more-games popup, and the popup's cross-promotion button opens the promoted game's store page.
#pragma once

#include "platform/engine/Component.h"

class CS_MoreGames : public mb::engine::Component {
public:
    /// Shows `CS_SceneController::panel_MoreGamesPopup`. Main thread.
    void Click_MoreGames();
    /// Opens the cross-promoted game's store page (settings "links.crossPromoUrl"). Main thread.
    void Click_Vellox();
};
