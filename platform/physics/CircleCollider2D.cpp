// The circle collider's shape: radius by the larger absolute scale, offset by the scale.
#include "platform/physics/CircleCollider2D.h"

#include "platform/physics/Box2DConvert.h"

#include <algorithm>
#include <cmath>

namespace mb::physics {
namespace {

// Computes the circle in body coordinates, both for a new fixture and for rewriting an existing
// one; the setter only marks the shape for later.
void Shape(b2CircleShape& shape, float radius, Vec2 offset, Vec2 scale) {
    // A negative radius counts as 0. Radius 0.5 at scale (-2, 1) gives 1.
    shape.m_radius = std::max(0.0f, radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    shape.m_p.Set(offset.x * scale.x, offset.y * scale.y);
}

} // namespace

void CircleCollider2D::SetRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    MarkShapeDirty();
}

b2Fixture* CircleCollider2D::CreateFixture(b2Body* body, Vec2 scale) {
    b2CircleShape shape;
    Shape(shape, radius_, offset_, scale);
    return MakeFixture(body, shape);
}

void CircleCollider2D::UpdateShape(b2Fixture* fixture, Vec2 scale) {
    // The cast holds because CreateFixture makes circles only.
    Shape(*static_cast<b2CircleShape*>(fixture->GetShape()), radius_, offset_, scale);
}

} // namespace mb::physics
