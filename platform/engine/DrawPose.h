// Where an object is drawn, which may differ from where the game logic holds it: physics bodies
// are drawn between their last two steps so that motion stays smooth when frames and steps do not
// line up. The physics world provides the places; the renderers only ask.
#pragma once

#include "platform/engine/Math.h"

namespace mb::engine {

class Object;

class DrawPoseSource {
public:
    /// The object's world position and rotation (degrees) to draw with; false when it is drawn
    /// where it is.
    virtual bool DrawPose(const Object& object, Vec3& position, float& rotation) const = 0;

protected:
    ~DrawPoseSource() = default;
};

/// The source the renderers ask, or nullptr.
inline DrawPoseSource*& CurrentDrawPoseSource() {
    static DrawPoseSource* source = nullptr;
    return source;
}

} // namespace mb::engine
