// The test build's panel: a switch that hides and shows the play controls at run time, and a
// button that opens the ad-mediation debugger. It does nothing when it starts, so the switch
// keeps the look the scene gave it until the first press; nothing shows or hides the panel.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace mb::ui { class Text; }

class CS_Panel_PloddexCheat : public mb::engine::Component {
public:
    /// The panel itself; no behaviour reads it.
    mb::engine::Ref<mb::engine::Object> panel_Ploddex;
    /// The play-controls switch; its image carries the button colour.
    mb::engine::Ref<mb::engine::Object> Button_UI_OnOff;
    /// The switch's label.
    mb::ui::Text* Button_UI_OnOff_Text = nullptr;

    /// The play-controls switch: flips UI_OnOff on the application root, relabels and recolours
    /// the switch, and shows or hides the play controls while the game scene is loaded.
    void Click_UI_OnOff();
    /// The debugger button: opens the ad-mediation debugger.
    void Click_UI_MaxDeb();
};
