// The camera fit. All arithmetic is in 32-bit floats, so the results match the device's.
#include "Script/Camera/CameraScreenResolution.h"

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

using namespace mb;

void CameraScreenResolution::Start() {
    const Vec2 screen = render::ScreenSize();
    ScreenHeight = screen.y;
    ScreenWidth = screen.x;

    if (!OverScan) maintainWidth = IsVerticalMode;
    else if (IsVerticalMode) maintainWidth = ScreenHeight / ScreenWidth >= WantedScreenY / WantedScreenX;
    else maintainWidth = ScreenWidth / ScreenHeight < WantedScreenX / WantedScreenY;

    render::Camera* camera = render::Camera::main();
    if (!camera || !camera->gameObject()) {
        log::Warning("CameraScreenResolution: no main camera to fit");
        return;
    }
    const float aspect = camera->aspect();
    if (maintainWidth) camera->orthographicSize = WantedScreenX / aspect;

    CameraPos = camera->gameObject()->position();
    const float size = camera->orthographicSize;
    const float dx = (WantedScreenX - size * aspect) * static_cast<float>(adaptPositionX);
    const float dy = (WantedScreenY - size) * static_cast<float>(adaptPositionY);
    camera->gameObject()->SetPosition(CameraPos + Vec3(dx, dy, 0));
}
