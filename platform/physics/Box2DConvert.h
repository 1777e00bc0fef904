// Conversions between our value types and Box2D's, shared by the adapter's sources only.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

#include <box2d/box2d.h>

namespace mb::physics {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

/// Exact comparison: a transform differs from the synced copy only when code wrote to it.
inline bool SameTransform(const engine::Transform& a, const engine::Transform& b) {
    return a.localPosition == b.localPosition && a.localRotation == b.localRotation &&
           a.localScale == b.localScale;
}

inline Vec2 ScaleOf(const engine::Object& object) {
    const Vec3 s = object.lossyScale();
    return {s.x, s.y};
}

} // namespace mb::physics
