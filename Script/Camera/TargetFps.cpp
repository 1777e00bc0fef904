// The frame-rate choice: a high cap on the development machine, the phone's own target elsewhere.
#include "Script/Camera/TargetFps.h"

#include "platform/engine/Engine.h"

using namespace mb::engine;

void TargetFps::Awake() {
    if (MaxFrameRate) Application::SetTargetFrameRate(200);
    else if (Application::platform() == RuntimePlatform::WindowsEditor) Application::SetTargetFrameRate(TargetFpsOnPC);
    else Application::SetTargetFrameRate(TargetFpsOnAndroid);
}
