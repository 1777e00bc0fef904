// The haptics manager of the master scene: plays the preset patterns when vibration is on.
// Main thread only.
#pragma once

#include "platform/engine/Component.h"
#include "platform/haptics/Haptics.h"

class CS_VibrationController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_VibrationController> instance;

    /// Stops the running pattern and plays `vibrationType`, when vibration is on; with it off, does nothing.
    void Vibration(mb::haptics::Preset vibrationType);

protected:
    void Awake() override;
};
