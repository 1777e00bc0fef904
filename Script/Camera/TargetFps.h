// Sets the application's target frame rate once, when its scene's object is created.
#pragma once

#include "platform/engine/Component.h"

#include <cstdint>

class TargetFps : public mb::engine::Component {
public:
    bool MaxFrameRate = false;          // 200 everywhere
    int32_t TargetFpsOnAndroid = 60;    // on the phone
    int32_t TargetFpsOnPC = 1000;       // on the development machine

protected:
    /// Picks the target by the running platform.
    void Awake() override;
};
