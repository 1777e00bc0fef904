// Fits the main orthographic camera to a wanted world area for the screen's shape, once, when
// its scene starts, and shifts the camera so that a chosen edge of that area stays in view.
// Later changes of the screen's size or orientation are not followed.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

#include <cstdint>

class CameraScreenResolution : public mb::engine::Component {
public:
    // Settings (the scene definition may override them).
    bool IsVerticalMode = false;
    float WantedScreenX = 19.2f;   // wanted half-width, world units
    float WantedScreenY = 10.8f;   // wanted half-height, world units
    bool FixToBottom = false;
    bool OverScan = false;
    int32_t adaptPositionX = 0;    // 1 keeps the right edge, -1 the left, 0 the centre
    int32_t adaptPositionY = 0;    // 1 keeps the top edge, -1 the bottom, 0 the centre
    // Results and the values found at start.
    bool maintainWidth = false;
    float defaultWidth = 0;
    float defaultHeight = 0;
    mb::Vec3 CameraPos;
    float ScreenHeight = 0;
    float ScreenWidth = 0;
    float DesireScreenHeight = 0;
    float DesireScreenWidth = 0;
    float ResolutionRate = 1;

protected:
    /// Runs the fit on the camera the engine designates as main at this moment.
    void Start() override;
};
