// The orthographic camera's conversions between world units and screen pixels.
#include "platform/render/Camera.h"

#include "platform/render/Renderer.h"

#include <algorithm>
#include <vector>

namespace mb::render {

namespace {

std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

Camera::Camera() { Cameras().push_back(this); }

Camera::~Camera() { std::erase(Cameras(), this); }

Camera* Camera::main() {
    // Cameras are appended as they are made, so the list is in creation order.
    for (Camera* c : Cameras())
        if (c->isMainCamera && c->isActiveAndEnabled()) return c;
    return nullptr;
}

float Camera::aspect() const {
    Vec2 s = ScreenSize();
    return s.y > 0 ? s.x / s.y : 1;
}

float Camera::pixelsPerUnit() const {
    float size = orthographicSize != 0 ? orthographicSize : 1;
    return ScreenSize().y / (2 * size);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec2 s = ScreenSize();
    Vec3 eye = gameObject() ? gameObject()->position() : Vec3{};
    float ppu = pixelsPerUnit();
    return {s.x / 2 + (world.x - eye.x) * ppu, s.y / 2 - (world.y - eye.y) * ppu, world.z - eye.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 s = ScreenSize();
    Vec3 eye = gameObject() ? gameObject()->position() : Vec3{};
    float ppu = pixelsPerUnit();
    return {eye.x + (screen.x - s.x / 2) / ppu, eye.y - (screen.y - s.y / 2) / ppu, eye.z + screen.z};
}

} // namespace mb::render
