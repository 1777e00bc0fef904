// The social SDK's manager of the master scene and the head of the outside-SDK chain: at its
// creation it starts the social SDK, and once that is up it hands over to the ad wrapper's
// start (CS_AdsController::Init), which leads on to the backend and the game. A link that fails
// ends the chain for good, silently for the player.
#pragma once

#include "platform/engine/Component.h"

class CS_FacebookController : public mb::engine::Component {
protected:
    /// Starts the chain. Needs CS_AdsController's handle set (the ad controller is created first).
    void Awake() override;

private:
    /// The social SDK's init callback: main thread, a later frame.
    void OnInitComplete();
    /// The social SDK's hide notice: the game is covered (false) or shown again (true).
    void OnHideGame(bool isGameShown);
    /// Empty data-processing options, then the ad wrapper's start.
    void ApplyFacebookSettings();
};
