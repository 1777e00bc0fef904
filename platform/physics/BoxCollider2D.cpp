// The box collider's shape. Box2D refuses boxes thinner than its slop, so sizes are kept above it.
#include "platform/physics/BoxCollider2D.h"

#include "platform/physics/Box2DConvert.h"

#include <algorithm>
#include <cmath>

namespace mb::physics {
namespace {

void Shape(b2PolygonShape& shape, Vec2 size, Vec2 offset, Vec2 scale) {
    const float hx = std::max(std::fabs(size.x * scale.x) * 0.5f, b2_linearSlop);
    const float hy = std::max(std::fabs(size.y * scale.y) * 0.5f, b2_linearSlop);
    shape.SetAsBox(hx, hy, {offset.x * scale.x, offset.y * scale.y}, 0);
}

} // namespace

void BoxCollider2D::SetSize(Vec2 size) {
    if (size == size_) return;
    size_ = size;
    MarkShapeDirty();
}

b2Fixture* BoxCollider2D::CreateFixture(b2Body* body, Vec2 scale) {
    b2PolygonShape shape;
    Shape(shape, size_, offset_, scale);
    return MakeFixture(body, shape);
}

void BoxCollider2D::UpdateShape(b2Fixture* fixture, Vec2 scale) {
    Shape(*static_cast<b2PolygonShape*>(fixture->GetShape()), size_, offset_, scale);
}

} // namespace mb::physics
