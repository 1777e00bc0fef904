// The weekly ranking panel, as far as the play screen needs it: its one entry point OpenRanking.
// The online ranking (the top 10, the player's row, the countdown) replaces this stand-in; until
// then an opening is only logged. The live panel registers itself as `instance` so the play
// screen's ranking button can reach it wherever the panel's object lives.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class CS_Ranking_Panel : public mb::engine::Component {
public:
    /// The live panel, or empty.
    static mb::engine::Ref<CS_Ranking_Panel> instance;

    /// Opens the ranking. Main thread.
    void OpenRanking();

protected:
    void Awake() override;
    void OnDestroy() override;
};
