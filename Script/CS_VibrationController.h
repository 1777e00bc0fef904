// The haptics manager of the master scene: plays the preset patterns when vibration is on.
#pragma once

#include "platform/engine/Component.h"

class CS_VibrationController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_VibrationController> instance;

protected:
    void Awake() override;
};
