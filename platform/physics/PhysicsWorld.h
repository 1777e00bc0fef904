// The 2D physics world: a Box2D world stepped by the engine's fixed step, the bodies and
// colliders that follow the game's objects, begin-contacts buffered during the step and
// delivered after it in a stable order, and the ray and overlap queries.
//
// Game code never runs inside a Box2D callback: contacts are collected while the world steps
// and handed to the objects only once it has finished, so a contact rule may hide, move or
// re-type bodies freely. Changes to bodies and colliders are applied lazily, at the next step,
// query or impulse, in creation order, so the same calls always give the same world.
//
// Nothing is polled: a body or static collider is looked at before a step only when code marked
// its object's transform, and only awake bodies (with those a step woke) are written back.
#pragma once

#include "platform/engine/DrawPose.h"
#include "platform/engine/Math.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;

namespace mb::engine {
class Engine;
class Object;
}

namespace mb::physics {

class Collider2D;
class Rigidbody2D;

/// One ray hit: the collider, its object, the world point and normal, and how far along the ray.
struct RaycastHit {
    Collider2D* collider = nullptr;
    engine::Object* object = nullptr;
    Rigidbody2D* rigidbody = nullptr;   // the collider's body, or nullptr for a static collider
    Vec2 point;
    Vec2 normal;
    float fraction = 0;   // of the cast distance
    float distance = 0;   // world units from the origin

    explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld : public engine::DrawPoseSource {
public:
    static constexpr int kDefaultVelocityIterations = 8;
    static constexpr int kDefaultPositionIterations = 3;
    /// Rays cast "without limit" stop here; the play box is 10 units wide.
    static constexpr float kMaxRayDistance = 10000.0f;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// Becomes the current world: components created from now on join it.
    explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world that components join when they are created, or nullptr.
    static PhysicsWorld* Current();

    /// Makes the engine step this world in its physics phase. Safe if the world dies first.
    void Install(engine::Engine& engine);

    void SetGravity(Vec2 gravity);
    Vec2 gravity() const;
    /// Solver iterations per step (Box2D's velocity and position iterations).
    void SetIterations(int velocityIterations, int positionIterations);

    /// Applies pending changes, steps the world by `seconds`, writes the bodies' places back
    /// to their objects, then delivers the step's begin-contacts. Never call from a contact rule.
    void Step(double seconds);

    /// The nearest collider along the ray; triggers only when asked. A zero direction makes a
    /// point query with no distance limit. A ray that starts inside a collider hits it at 0.
    RaycastHit Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity, bool includeTriggers = false);
    /// Every collider along the ray, nearest first (equal distances in creation order).
    std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                       bool includeTriggers = false);
    /// Every enabled collider of an active object that overlaps the circle, in creation order.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 point, float radius, bool includeTriggers = false);
    /// The first collider (in creation order) that contains the point, or nullptr.
    Collider2D* OverlapPoint(Vec2 point, bool includeTriggers = false);

    /// Applies every pending body and collider change now. Ignored while the world steps.
    void Flush();

    /// The Box2D world underneath, for the adapter's own tests and benchmark; not for game code.
    /// A body woken through it directly is not written back until something here wakes it.
    b2World& box2d() { return *world_; }

    /// Where to draw `object`: a moving body between its last two steps, by the engine's step
    /// fraction, and the objects under it along with it. False when it is drawn where it is.
    bool DrawPose(const engine::Object& object, Vec3& position, float& rotation) const override;
    /// The same for a given fraction of a step.
    bool DrawPoseAt(const engine::Object& object, double fraction, Vec3& position, float& rotation) const;
    /// Steps taken so far.
    uint64_t steps() const { return steps_; }
    /// Seconds spent handing contacts to the objects (the game's contact rules), over all steps:
    /// lets a benchmark tell the adapter's own step from what the rules cost.
    double deliverySeconds() const { return deliverySeconds_; }

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    class ContactListener;

    struct BufferedContact {
        Collider2D* a;
        Collider2D* b;
        uint64_t lowIndex;    // the smaller creation index of the two colliders
        uint64_t highIndex;
        Vec2 point;
        Vec2 velocityA;
        Vec2 velocityB;
    };

    bool locked() const;
    void Register(Rigidbody2D* body);
    void Register(Collider2D* collider);
    void Unregister(Rigidbody2D* body);
    void Unregister(Collider2D* collider);
    void MarkDirty(Rigidbody2D* body);
    void MarkDirty(Collider2D* collider);
    void MarkMoved(Rigidbody2D* body);
    void MarkMoved(Collider2D* collider);
    void MarkAwake(Rigidbody2D* body);
    /// Destroys a body now, or after the step when the world is locked.
    void DestroyBody(b2Body* body);
    void SyncTransforms();
    void WriteBack();
    void Compact();
    static bool Simulated(const Rigidbody2D* body);
    void Deliver();
    void DeliverTo(Collider2D* self, Collider2D* other, Vec2 point, Vec2 selfVelocity, Vec2 otherVelocity);
    void CollectPoint(Vec2 point, bool includeTriggers, std::vector<Collider2D*>& found);
    bool Accepts(const Collider2D* collider, bool includeTriggers) const;
    void AddAccepted(const std::vector<b2Fixture*>& fixtures, bool includeTriggers, std::vector<Collider2D*>& found) const;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactListener> listener_;
    std::shared_ptr<PhysicsWorld*> self_;   // read by the engine hook; cleared when we die
    engine::Engine* installedOn_ = nullptr;
    int hookId_ = 0;
    int velocityIterations_ = kDefaultVelocityIterations;
    int positionIterations_ = kDefaultPositionIterations;
    bool stepping_ = false;
    bool delivering_ = false;
    uint64_t steps_ = 0;
    double deliverySeconds_ = 0;

    std::vector<Rigidbody2D*> bodies_;        // registered, in creation order
    std::vector<Collider2D*> colliders_;      // registered, in creation order
    std::vector<Rigidbody2D*> dirtyBodies_;
    std::vector<Collider2D*> dirtyColliders_;
    std::vector<Rigidbody2D*> syncingBodies_;     // the batch being applied by Flush
    std::vector<Collider2D*> syncingColliders_;
    std::vector<Rigidbody2D*> movedBodies_;       // objects marked by code since the last flush
    std::vector<Collider2D*> movedColliders_;
    std::vector<Rigidbody2D*> awakeBodies_;       // may move in the next step: written back after it
    Rigidbody2D* writingBack_ = nullptr;          // its own object's mark is not a move by code
    int simulatedBodies_ = 0;                     // shown bodies that are not static
    bool bodiesChanged_ = true;                   // simulatedBodies_ must be counted again
    std::vector<b2Body*> doomedBodies_;       // destroyed while locked, freed after the step
    std::vector<BufferedContact> contacts_;
};

} // namespace mb::physics
