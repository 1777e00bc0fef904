// The base of the 2D colliders: the shape's offset, trigger switch and material, and the
// fixture that puts it on a body. A collider joins the Rigidbody2D on its own object; without
// one it gets a static body of its own (walls, floor), which is only looked at when code marks
// its object's transform. A disabled collider, or one on a hidden object, has no fixture: no
// contacts, no queries.
#pragma once

#include "platform/engine/Component.h"
#include "platform/physics/SyncedPose.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace mb::physics {

class PhysicsWorld;
class Rigidbody2D;

class Collider2D : public engine::Component, public engine::TransformWatcher {
public:
    ~Collider2D() override;

    /// The shape's centre relative to the object, before the object's scale.
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    /// A trigger touches nothing and reports no contacts; ray casts skip it unless asked.
    bool isTrigger() const { return trigger_; }
    void SetIsTrigger(bool trigger);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    /// Bounciness, 0 to 1.
    float restitution() const { return restitution_; }
    void SetRestitution(float restitution);
    /// Only used for the mass of a body whose mass was not set.
    float density() const { return density_; }
    void SetDensity(float density);

    /// The body this collider's fixture sits on, or nullptr for a static collider.
    Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
    /// True while the collider takes part (it has a fixture in the world).
    bool simulated() const { return fixture_ != nullptr; }

protected:
    Collider2D();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformMarked(engine::Object& object) override;

    /// Makes the fixture on `body` for the object's world scale (x, y; signs flip the offset).
    virtual b2Fixture* CreateFixture(b2Body* body, Vec2 scale) = 0;
    /// Rewrites the existing fixture's shape in place for a new size or scale.
    virtual void UpdateShape(b2Fixture* fixture, Vec2 scale) = 0;
    /// Puts `shape` on `body` with this collider's material and trigger switch.
    b2Fixture* MakeFixture(b2Body* body, const b2Shape& shape) const;
    /// Shape setters call this: the shape is rewritten at the next flush.
    void MarkShapeDirty();

    Vec2 offset_;

private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;

    void Detach();
    /// Brings the fixture in line with the component (attached, made, rebuilt, reshaped).
    void Sync();
    Rigidbody2D* FindRigidbody() const;
    void DestroyFixture();
    void ReleaseOwnBody();
    /// The object's absolute world scale changed: reshape in place.
    void Rescale(Vec2 scale);
    b2Body* hostBody() const;
    void MarkDirty();
    /// Moves the own static body to where code put the object.
    void SyncOwnBody();
    void RememberOwnSynced();

    PhysicsWorld* world_ = nullptr;
    Rigidbody2D* rigidbody_ = nullptr;
    b2Body* ownBody_ = nullptr;           // the static body of a collider without Rigidbody2D
    b2Fixture* fixture_ = nullptr;
    SyncedPose ownSynced_;                // the own body's object when last synced
    bool moved_ = false;                  // in the world's list of marked colliders
    Vec2 scale_{1, 1};
    bool trigger_ = false;
    float friction_ = 0.4f;
    float restitution_ = 0;
    float density_ = 1;
    bool dirty_ = false;
    bool rebuild_ = false;                // the fixture must be remade (trigger or material)
    bool shapeDirty_ = false;
};

} // namespace mb::physics
