// A 2D rigid body on an object: dynamic, kinematic or static, with its mass, velocities and
// forces. The body follows its object: it is made when the object is first active, moved when
// code sets the object's (or a parent's) position or rotation, disabled while the object is
// hidden, and after every step the object's position and rotation are written back from it
// while it is awake. Only objects whose transform mark was set are looked at before a step.
#pragma once

#include "platform/engine/Component.h"
#include "platform/physics/SyncedPose.h"

#include <cstdint>
#include <vector>

class b2Body;

namespace mb::physics {

class Collider2D;
class ParentFrame;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public engine::Component, public engine::TransformWatcher {
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    /// The mass set, or the one computed from the colliders' density when none was set.
    float mass() const;
    /// Fixes the mass; it survives changes of body type and of the colliders.
    void SetMass(float mass);

    /// World units per second.
    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    RigidbodyType2D bodyType() const { return type_; }
    /// Switches the body type; the mass set stays. Velocities stay unless the body becomes static.
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
    /// Kinematic when true, dynamic when false.
    void SetIsKinematic(bool kinematic);

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    bool sleepingAllowed() const { return sleepingAllowed_; }
    void SetSleepingAllowed(bool allowed);
    /// Linear and angular damping (Box2D's), 0 by default.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    /// Pushes the body's centre: a force acts over the next step, an impulse changes the
    /// velocity at once by impulse / mass. Does nothing to kinematic, static or hidden bodies.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

    /// The body's world position (the object's until the body exists).
    Vec2 position() const;
    /// True while the body is simulated (it exists and its object is shown).
    bool simulated() const;

    /// Where to draw the object `fraction` of a step past the last one: between the last two
    /// stepped places. False (draw it where it is) unless the last step wrote this body back and
    /// no code moved it since: teleported, shown, kinematic and sleeping bodies are not smeared.
    bool InterpolatedPose(double fraction, Vec2& position, float& rotation) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformMarked(engine::Object& object) override;

private:
    friend class PhysicsWorld;
    friend class Collider2D;

    void Detach();
    /// Brings the body in line with the component (made, shown, hidden, settings).
    void Sync();
    void CreateBody();
    void ApplySettings();
    void ApplyMass();
    /// Teleports the body when code moved the object since the last write-back.
    void SyncFromObject(bool force);
    /// Copies the body's place to the object; false once the body sleeps or is off. `frame` holds
    /// the pose of the parent placed last, kept from one body to the next.
    bool WriteBack(ParentFrame& frame);
    void MarkDirty();
    /// Something may have woken the body: it is written back after the next step.
    void Wake();
    /// The object's world pose, for telling a parent's move from none.
    void RememberSynced();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    std::vector<Collider2D*> colliders_;   // fixtures on this body

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    bool massSet_ = false;
    float mass_ = 1;
    Vec2 velocity_;              // kept until the body exists
    float angularVelocity_ = 0;  // degrees per second, kept until the body exists
    float gravityScale_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0;
    bool sleepingAllowed_ = true;

    // What the object's transform looked like after the last write-back or teleport, and its
    // world pose then (only compared for children, whose parents may move them).
    SyncedPose synced_;
    // The stepped places before and after the last write-back, and the step that wrote them
    // (0 after a teleport, a show or a hide: nothing to draw between).
    Vec2 steppedFrom_;
    float steppedFromRotation_ = 0;
    Vec2 steppedTo_;
    float steppedToRotation_ = 0;
    uint64_t steppedAt_ = 0;
    bool dirty_ = false;
    bool moved_ = false;    // in the world's list of marked bodies
    bool listed_ = false;   // in the world's list of awake bodies
};

} // namespace mb::physics
