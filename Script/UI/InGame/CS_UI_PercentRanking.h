// The rank bar's label widget: "TOP n%" in each of its labels (the running share of the top
// score not yet reached), or the player's nickname on a widget set up to show it. The play
// screen's rank bar and the game-over panel both use it.
#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <vector>

namespace mb::ui { class Text; }

class CS_UI_PercentRanking : public mb::engine::Component {
public:
    /// Scene data: this widget shows the nickname instead of the percentage.
    bool isNickName = false;
    /// Scene data: every label of the widget.
    std::vector<mb::ui::Text*> text_Num;

    /// Shows the widget's object and writes "TOP <num>%" (or the nickname) into every label. Main thread.
    void Refresh(int num);
    /// The percentage text as the labels show it.
    static std::string PercentText(int num);
};
