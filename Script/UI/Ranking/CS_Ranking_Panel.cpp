// The ranking panel stand-in: logs each opening.
#include "Script/UI/Ranking/CS_Ranking_Panel.h"

#include "platform/log/Log.h"

mb::engine::Ref<CS_Ranking_Panel> CS_Ranking_Panel::instance;

void CS_Ranking_Panel::Awake() { instance = this; }

void CS_Ranking_Panel::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void CS_Ranking_Panel::OpenRanking() {
    // The online ranking's read of the top 10 and its panel replace this line.
    mb::log::Info("OpenRanking");
}
