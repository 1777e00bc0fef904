// A parent's world pose with the sine and cosine of its rotation, so that the write-back reads
// and places many children of one parent for one rotation each instead of three. The sums are the
// engine's own (Object::position, SetPosition, rotation, lossyScale), term for term and in the same
// order, so the results are the same to the bit; the physics tests hold them to it.
#pragma once

#include "platform/engine/Object.h"

#include <cmath>

namespace mb::physics {

class ParentFrame {
public:
    /// Reads `parent`'s world pose unless it is the one already held.
    void Use(const engine::Object& parent) {
        if (parent_ == &parent) return;
        parent_ = &parent;
        position_ = parent.position();
        scale_ = parent.lossyScale();
        rotation_ = parent.rotation();
        const float forward = rotation_ * kDegToRad;
        cos_ = std::cos(forward);
        sin_ = std::sin(forward);
        const float back = -rotation_ * kDegToRad;
        backCos_ = std::cos(back);
        backSin_ = std::sin(back);
    }
    /// Forgets the pose held when `moved` is the parent or one of its parents.
    void Moved(const engine::Object& moved) {
        for (const engine::Object* o = parent_; o; o = o->parent())
            if (o == &moved) {
                parent_ = nullptr;
                return;
            }
    }
    void Forget() { parent_ = nullptr; }

    /// A child's world position and rotation from its local ones.
    Vec3 Position(Vec3 local) const {
        const float x = local.x * scale_.x, y = local.y * scale_.y;
        return {position_.x + (x * cos_ - y * sin_), position_.y + (x * sin_ + y * cos_), position_.z + local.z};
    }
    float Rotation(float local) const { return rotation_ + local; }
    Vec3 Scale(Vec3 local) const { return {scale_.x * local.x, scale_.y * local.y, scale_.z * local.z}; }

    /// The local position and rotation that put a child at `world`.
    Vec3 LocalPosition(Vec3 world) const {
        const float x = world.x - position_.x, y = world.y - position_.y;
        const float lx = x * backCos_ - y * backSin_, ly = x * backSin_ + y * backCos_;
        return {scale_.x != 0 ? lx / scale_.x : 0, scale_.y != 0 ? ly / scale_.y : 0, world.z - position_.z};
    }
    float LocalRotation(float world) const { return world - rotation_; }

private:
    // Written as the engine writes it, so that it rounds the same whatever the adapter's says.
    static constexpr float kDegToRad = 3.14159265358979f / 180.0f;

    const engine::Object* parent_ = nullptr;
    Vec3 position_;
    Vec3 scale_;
    float rotation_ = 0;
    float cos_ = 1, sin_ = 0, backCos_ = 1, backSin_ = 0;
};

} // namespace mb::physics
