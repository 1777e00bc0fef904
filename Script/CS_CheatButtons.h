// The developer buttons of the play screen's developer panel: a forced game over and the dummy
// ranking data. Builds meant for players hide them, whatever the scene holds.
#pragma once

#include "platform/engine/Component.h"

/// Handlers of the forced game-over and dummy-data buttons; the component's object holds both.
class CS_CheatButtons : public mb::engine::Component {
public:
    /// The forced game-over button: ends the running game as a losing contact would; does
    /// nothing outside the game scene or once the game is over.
    void Click_QuitGame();
    /// The dummy-data button: fills the weekly top 10 with made-up rows (test databases only).
    void Clikc_SetDummyData();

protected:
    /// Hides the component's object, with its buttons, in a build with isRealBuild.
    void Awake() override;
};
