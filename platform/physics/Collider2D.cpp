// The collider base: which body the fixture sits on, and when it is made, remade or reshaped.
#include "platform/physics/Collider2D.h"

#include "platform/log/Log.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>

namespace mb::physics {

// Keeps one Box2D fixture in line with the component's settings, its enabled state and its object.
// Most changes only mark the collider; Sync then picks the host body, the Rigidbody2D's or an own
// static one, and makes, reshapes or drops the fixture. An own body follows its object through a
// separate path, from OnTransformMarked to SyncOwnBody. Detach undoes all of it and clears world_,
// after which the other methods leave Box2D alone.
Collider2D::Collider2D() = default;

// Harmless after OnDestroy, since a second Detach finds no world and returns.
Collider2D::~Collider2D() { Detach(); }

void Collider2D::Awake() {
    world_ = PhysicsWorld::Current();
    if (!world_) {
        log::Error("physics: no world for the collider of " + gameObject()->name());
        return;
    }
    world_->Register(this);
    MarkDirty();
}

void Collider2D::OnEnable() { MarkDirty(); }
void Collider2D::OnDisable() { MarkDirty(); }
void Collider2D::OnDestroy() { Detach(); }

void Collider2D::OnTransformMarked(engine::Object&) {
    // Only an own static body has to follow the object from here.
    if (world_ && ownBody_) world_->MarkMoved(this);
}

void Collider2D::RememberOwnSynced() { ownSynced_.Remember(*gameObject()); }

void Collider2D::SyncOwnBody() {
    if (!ownBody_) return;
    const engine::Object* object = gameObject();
    const engine::Transform& now = object->transform();
    const bool child = object->parent() != nullptr;
    const Vec3 p = object->position();
    const float rotation = object->rotation();
    // A root's local transform is also its world pose, so comparing that is enough. A child can be
    // moved by its parent while its local transform stays the same, so its world pose and scale
    // are compared too.
    const bool same = SameTransform(now, ownSynced_.local) &&
                      (!child || (p == ownSynced_.position && rotation == ownSynced_.rotation &&
                                  object->lossyScale() == ownSynced_.scale));
    if (same) return;
    ownBody_->SetTransform({p.x, p.y}, rotation * kDegToRad);
    Rescale(ScaleOf(*object));
    RememberOwnSynced();
}

void Collider2D::MarkDirty() {
    if (world_) world_->MarkDirty(this);
}

void Collider2D::MarkShapeDirty() {
    shapeDirty_ = true;
    MarkDirty();
}

void Collider2D::SetOffset(Vec2 offset) {
    if (offset == offset_) return;
    offset_ = offset;
    MarkShapeDirty();
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    // Remade rather than flipped: Box2D would not report a begin-contact for a trigger that
    // turns solid while it already overlaps something.
    rebuild_ = true;
    MarkDirty();
}

void Collider2D::SetFriction(float friction) {
    friction_ = friction;
    if (fixture_) fixture_->SetFriction(friction);   // contacts made from now on
}

void Collider2D::SetRestitution(float restitution) {
    restitution_ = restitution;
    if (fixture_) fixture_->SetRestitution(restitution);
}

void Collider2D::SetDensity(float density) {
    density_ = density;
    rebuild_ = true;
    MarkDirty();
}

b2Fixture* Collider2D::MakeFixture(b2Body* body, const b2Shape& shape) const {
    b2FixtureDef def;
    // Box2D clones the shape, so callers may pass one from their stack.
    def.shape = &shape;
    def.friction = friction_;
    def.restitution = restitution_;
    def.density = density_;
    def.isSensor = trigger_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    return body->CreateFixture(&def);
}

Rigidbody2D* Collider2D::FindRigidbody() const {
    Rigidbody2D* rb = gameObject()->GetComponent<Rigidbody2D>();
    // A Rigidbody2D that has not joined this collider's world, or is being destroyed, does not
    // count; Sync tells these two cases apart.
    return (rb && rb->world_ == world_ && !rb->destroyed()) ? rb : nullptr;
}

b2Body* Collider2D::hostBody() const { return rigidbody_ ? rigidbody_->body_ : ownBody_; }

void Collider2D::Detach() {
    if (!world_) return;
    // The order matters: DestroyFixture may still call ApplyMass on rigidbody_, and both helpers
    // need world_, so these pointers are cleared only afterwards.
    DestroyFixture();
    ReleaseOwnBody();
    if (rigidbody_) {
        auto& list = rigidbody_->colliders_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        rigidbody_ = nullptr;
    }
    world_->Unregister(this);
    world_ = nullptr;
}

void Collider2D::DestroyFixture() {
    if (!fixture_) return;
    b2Body* host = fixture_->GetBody();
    if (world_->locked()) {
        // Cannot touch Box2D now: the fixture goes with its body, and stops naming us at once.
        fixture_->GetUserData().pointer = 0;
        fixture_ = nullptr;
        return;
    }
    // Box2D destroys a body's fixtures together with the body, so releasing the own body is
    // enough.
    if (host == ownBody_) {
        ReleaseOwnBody();
        return;
    }
    host->DestroyFixture(fixture_);
    fixture_ = nullptr;
    if (rigidbody_) rigidbody_->ApplyMass();
}

void Collider2D::ReleaseOwnBody() {
    if (!ownBody_) return;
    if (fixture_ && fixture_->GetBody() == ownBody_) {
        // Cleared first, so the fixture no longer names this collider while the body is being
        // destroyed.
        fixture_->GetUserData().pointer = 0;
        fixture_ = nullptr;
    }
    world_->DestroyBody(ownBody_);
    ownBody_ = nullptr;
    if (engine::Object* object = gameObject()) object->UnwatchTransform(this);
}

void Collider2D::Sync() {
    dirty_ = false;
    if (!world_) return;
    const engine::Object* object = gameObject();
    Rigidbody2D* rb = FindRigidbody();
    const Rigidbody2D* unawoken = rb ? nullptr : object->GetComponent<Rigidbody2D>();
    // The object has a Rigidbody2D that is not ready yet. Until it is, the collider has neither
    // fixture nor static body, instead of standing in as a wall for a moment.
    const bool bodyPending = unawoken && !unawoken->destroyed();
    if (rb != rigidbody_) {
        // Done while rigidbody_ still names the old body, so that the old body's mass is
        // recomputed without this shape.
        DestroyFixture();
        if (rigidbody_) {
            auto& list = rigidbody_->colliders_;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        rigidbody_ = rb;
        if (rb) rb->colliders_.push_back(this);
    }
    if (rb || bodyPending) ReleaseOwnBody();
    if (!isActiveAndEnabled() || bodyPending) {
        DestroyFixture();
        ReleaseOwnBody();
        return;
    }
    if (!rb && !ownBody_) {
        const Vec3 p = object->position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(p.x, p.y);
        def.angle = object->rotation() * kDegToRad;
        ownBody_ = world_->box2d().CreateBody(&def);
        // Records the pose the body was just created at, so the next SyncOwnBody acts only on a
        // real change.
        RememberOwnSynced();
        gameObject()->WatchTransform(this);
    }
    b2Body* host = hostBody();
    if (!host) return;   // the body appears when its object is first shown
    if (fixture_ && rebuild_) DestroyFixture();
    const Vec2 scale = ScaleOf(*object);
    if (!fixture_) {
        fixture_ = CreateFixture(host, scale);
        // The new fixture already has the current scale, offset and material, so the pending flags
        // are cleared.
        scale_ = scale;
        rebuild_ = false;
        shapeDirty_ = false;
        if (rigidbody_) rigidbody_->ApplyMass();
        return;
    }
    // The scale is compared here because a scaled object sets no shape flag; going from (1, 1) to
    // (2, 2) is noticed only by this test.
    if (shapeDirty_ || !(scale == scale_)) Rescale(scale);
}

void Collider2D::Rescale(Vec2 scale) {
    if (!fixture_ || world_->locked()) {
        scale_ = scale;
        // Box2D cannot be changed while locked. As scale_ already holds the new value, the
        // comparison in Sync would see no difference, so the shape flag has to carry the pending
        // work.
        if (fixture_) MarkShapeDirty();
        return;
    }
    UpdateShape(fixture_, scale);
    scale_ = scale;
    shapeDirty_ = false;
    // Re-placing the body at its own transform refreshes the broad-phase boxes of its fixtures.
    b2Body* host = fixture_->GetBody();
    host->SetTransform(host->GetPosition(), host->GetAngle());
    // A sleeping body would not react to overlaps or gaps that its new size creates.
    if (host->GetType() != b2_staticBody) host->SetAwake(true);
    if (rigidbody_) {
        // The shape's area has changed, and with it the mass data that Box2D derives from it.
        rigidbody_->ApplyMass();
        rigidbody_->Wake();
    }
}

} // namespace mb::physics
