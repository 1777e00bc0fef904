// An axis-aligned box collider (turned with its object): the walls and the floor of the box.
#pragma once

#include "platform/physics/Collider2D.h"

namespace mb::physics {

class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;

    /// Width and height before the object's scale.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);

protected:
    b2Fixture* CreateFixture(b2Body* body, Vec2 scale) override;
    void UpdateShape(b2Fixture* fixture, Vec2 scale) override;

private:
    Vec2 size_{1, 1};
};

} // namespace mb::physics
