// The orthographic camera: it looks down the view axis from its object's position, shows
// `orthographicSize` world units above and below its centre, and takes its aspect from the screen.
// Screen points are pixels with the origin at the top left.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace mb::render {

class Camera : public engine::Component {
public:
    Camera();
    ~Camera() override;

    /// Half the visible height in world units.
    float orthographicSize = 5;
    Color backgroundColor = Color::Black();
    /// Only cameras marked main compete for Camera::main().
    bool isMainCamera = true;

    /// The first active and enabled main camera in creation order, or nullptr.
    static Camera* main();

    /// Screen width over height.
    float aspect() const;
    /// Screen pixels per world unit.
    float pixelsPerUnit() const;
    /// A world point to screen pixels; z is the point's depth in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels to a world point; z is added to the camera's own depth.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
};

} // namespace mb::render
