// A circle collider: the shape of every piece. Its radius grows with the object's scale (the
// larger of |x| and |y|), so a piece's pop-in scale keeps its collider in step.
#pragma once

#include "platform/physics/Collider2D.h"

namespace mb::physics {

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;

    /// The radius before the object's scale.
    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    b2Fixture* CreateFixture(b2Body* body, Vec2 scale) override;
    void UpdateShape(b2Fixture* fixture, Vec2 scale) override;

private:
    float radius_ = 0.5f;
};

} // namespace mb::physics
