// The play screen's pause button: stops game time and all audio while time runs.
#pragma once

#include "platform/engine/Component.h"

class CS_PauseButton : public mb::engine::Component {
public:
    /// Only while game time runs: hides the banner, pauses all audio, stops game time. Main thread.
    void Click_Button();
};
