// What an object's transform was when its body was last synced with it: the local transform and,
// for a child, its world pose, since a parent's move does not show in the child's own transform.
#pragma once

#include "platform/engine/Object.h"

namespace mb::physics {

struct SyncedPose {
    engine::Transform local;
    Vec3 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};

    /// Takes `object`'s pose as it is now.
    void Remember(const engine::Object& object) {
        local = object.transform();
        if (!object.parent()) return;
        position = object.position();
        rotation = object.rotation();
        scale = object.lossyScale();
    }
};

} // namespace mb::physics
