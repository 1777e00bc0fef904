// The rigid body: a cache of its settings until the Box2D body exists, then a thin layer over it.
#include "platform/physics/Rigidbody2D.h"

#include "platform/log/Log.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/ParentFrame.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mb::physics {
namespace {

b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}

} // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() { Detach(); }

void Rigidbody2D::Awake() {
    world_ = PhysicsWorld::Current();
    if (!world_) {
        log::Error("physics: no world for the body of " + gameObject()->name());
        return;
    }
    world_->Register(this);
    gameObject()->WatchTransform(this);
    MarkDirty();
    // Colliders that woke first may have made bodies of their own: they join this one.
    for (auto& c : gameObject()->components())
        if (auto* collider = dynamic_cast<Collider2D*>(c.get()); collider && collider->world_) collider->MarkDirty();
}

void Rigidbody2D::OnEnable() { MarkDirty(); }
void Rigidbody2D::OnDisable() { MarkDirty(); }
void Rigidbody2D::OnDestroy() { Detach(); }

void Rigidbody2D::OnTransformMarked(engine::Object&) {
    if (world_ && world_->writingBack_ != this) world_->MarkMoved(this);
}

void Rigidbody2D::Wake() {
    if (world_ && body_ && body_->IsAwake()) world_->MarkAwake(this);
}

void Rigidbody2D::MarkDirty() {
    if (world_) world_->MarkDirty(this);
}

void Rigidbody2D::Detach() {
    if (!world_) return;
    for (Collider2D* c : colliders_) {
        c->fixture_ = nullptr;   // freed with the body
        c->rigidbody_ = nullptr;
        c->MarkDirty();          // a collider that stays becomes static
    }
    colliders_.clear();
    world_->DestroyBody(body_);
    body_ = nullptr;
    if (engine::Object* object = gameObject()) object->UnwatchTransform(this);
    world_->Unregister(this);
    world_ = nullptr;
}

float Rigidbody2D::mass() const {
    if (massSet_ || !body_) return mass_;
    return body_->GetMass();
}

void Rigidbody2D::SetMass(float mass) {
    massSet_ = true;
    mass_ = mass;
    if (body_ && !world_->locked()) ApplyMass();
    else MarkDirty();
}

Vec2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity(physics::ToB2(velocity));
    Wake();
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
    Wake();
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (world_) world_->bodiesChanged_ = true;
    if (body_ && !world_->locked()) {
        body_->SetType(ToB2(type));
        ApplyMass();   // Box2D recomputes the mass from density on every type change
        Wake();
    } else {
        MarkDirty();
    }
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetSleepingAllowed(bool allowed) {
    sleepingAllowed_ = allowed;
    if (body_) body_->SetSleepingAllowed(allowed);
    Wake();
}

void Rigidbody2D::SetDrag(float drag) {
    drag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    // A body shown in this frame exists only once pending changes are applied.
    if (!body_ && world_) world_->Flush();
    if (!body_ || !body_->IsEnabled()) return;
    if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter(physics::ToB2(force), true);
    else body_->ApplyForceToCenter(physics::ToB2(force), true);
    Wake();
}

Vec2 Rigidbody2D::position() const {
    if (body_) return FromB2(body_->GetPosition());
    const engine::Object* object = gameObject();
    return object ? object->position().xy() : Vec2{};
}

bool Rigidbody2D::simulated() const { return body_ && body_->IsEnabled(); }

bool Rigidbody2D::InterpolatedPose(double fraction, Vec2& position, float& rotation) const {
    if (!world_ || !body_ || !body_->IsEnabled() || type_ != RigidbodyType2D::Dynamic) return false;
    if (steppedAt_ == 0 || steppedAt_ != world_->steps_) return false;
    // Code that moved the object (or a parent) after the step placed it: drawn there.
    const engine::Object* object = gameObject();
    const engine::Transform& now = object->transform();
    if (now.localPosition != synced_.local.localPosition || now.localRotation != synced_.local.localRotation) return false;
    if (object->parent() && (object->position() != synced_.position || object->rotation() != synced_.rotation))
        return false;
    const float t = static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    position = steppedFrom_ + (steppedTo_ - steppedFrom_) * t;
    // The short way round: a read-back rotation may have been wrapped.
    const float turn = std::remainder(steppedToRotation_ - steppedFromRotation_, 360.0f);
    rotation = steppedToRotation_ - turn * (1 - t);
    return true;
}

void Rigidbody2D::Sync() {
    dirty_ = false;
    if (!world_) return;
    world_->bodiesChanged_ = true;
    const bool wanted = isActiveAndEnabled();
    if (!body_) {
        if (wanted) CreateBody();
        return;
    }
    ApplySettings();
    if (wanted != body_->IsEnabled()) steppedAt_ = 0;
    if (wanted && !body_->IsEnabled()) {
        SyncFromObject(true);   // it may have been moved while hidden
        body_->SetEnabled(true);
    } else if (!wanted && body_->IsEnabled()) {
        body_->SetEnabled(false);
    }
    Wake();
}

void Rigidbody2D::CreateBody() {
    const engine::Object* object = gameObject();
    const Vec3 p = object->position();
    b2BodyDef def;
    def.type = ToB2(type_);
    def.position.Set(p.x, p.y);
    def.angle = object->rotation() * kDegToRad;
    def.linearVelocity = physics::ToB2(velocity_);
    def.angularVelocity = angularVelocity_ * kDegToRad;
    def.gravityScale = gravityScale_;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.allowSleep = sleepingAllowed_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->box2d().CreateBody(&def);
    RememberSynced();
    Wake();
    ApplyMass();
    for (auto& c : object->components())
        if (auto* collider = dynamic_cast<Collider2D*>(c.get()); collider && collider->world_) collider->MarkDirty();
}

void Rigidbody2D::ApplySettings() {
    if (body_->GetType() != ToB2(type_)) body_->SetType(ToB2(type_));
    body_->SetGravityScale(gravityScale_);
    body_->SetLinearDamping(drag_);
    body_->SetAngularDamping(angularDrag_);
    body_->SetSleepingAllowed(sleepingAllowed_);
    ApplyMass();
    Wake();
}

void Rigidbody2D::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    body_->ResetMassData();
    if (!massSet_) return;
    // Keep the shape's distribution (inertia) but at the mass that was set.
    b2MassData density;
    body_->GetMassData(&density);
    const float centerSq = b2Dot(density.center, density.center);
    const float centralInertia = density.I - density.mass * centerSq;
    b2MassData data;
    data.mass = mass_;
    data.center = density.center;
    const float ratio = density.mass > 0 ? mass_ / density.mass : 0;
    data.I = centralInertia * ratio + mass_ * centerSq;
    body_->SetMassData(&data);
}

void Rigidbody2D::RememberSynced() { synced_.Remember(*gameObject()); }

void Rigidbody2D::SyncFromObject(bool force) {
    const engine::Object* object = gameObject();
    const engine::Transform& now = object->transform();
    // Exact comparisons: a value differs from the synced copy only when code wrote to it. A
    // child also moves when a parent does, which its own transform does not show.
    const bool child = object->parent() != nullptr;
    const Vec3 position = object->position();
    const float rotation = object->rotation();
    const bool moved = force || now.localPosition != synced_.local.localPosition ||
                       now.localRotation != synced_.local.localRotation ||
                       (child && (position != synced_.position || rotation != synced_.rotation));
    const bool scaled = force || now.localScale != synced_.local.localScale ||
                        (child && object->lossyScale() != synced_.scale);
    if (!moved && !scaled) return;
    if (moved) {
        steppedAt_ = 0;   // drawn at its new place, never between the old and the new
        body_->SetTransform({position.x, position.y}, rotation * kDegToRad);
        body_->SetAwake(true);   // a body teleported while asleep must fall from its new place
        Wake();
    }
    if (scaled) {
        const Vec2 scale = ScaleOf(*object);
        for (Collider2D* c : colliders_) c->Rescale(scale);
    }
    RememberSynced();
}

bool Rigidbody2D::WriteBack(ParentFrame& frame) {
    if (!body_ || !body_->IsEnabled() || body_->GetType() == b2_staticBody) return false;
    engine::Object* object = gameObject();
    const engine::Object& view = *object;
    const b2Vec2& p = body_->GetPosition();
    const float angle = body_->GetAngle() * kRadToDeg;
    const engine::Object* parent = view.parent();
    // Our own write is no move by code (children still hear of it as one).
    world_->writingBack_ = this;
    if (!parent) {
        const engine::Transform& now = view.transform();
        steppedFrom_ = now.localPosition.xy();
        steppedFromRotation_ = now.localRotation;
        object->SetPosition({p.x, p.y, now.localPosition.z});
        object->SetRotation(angle);
        world_->writingBack_ = nullptr;
        if (!moved_) object->ClearTransformMark();
        synced_.local = view.transform();
        steppedTo_ = synced_.local.localPosition.xy();
        steppedToRotation_ = synced_.local.localRotation;
    } else {
        // A child: the same sums as SetPosition and position(), on its parent's pose read once
        // for every child of it that this write-back places.
        frame.Use(*parent);
        const Vec3 before = frame.Position(view.transform().localPosition);
        steppedFrom_ = before.xy();
        steppedFromRotation_ = frame.Rotation(view.transform().localRotation);
        object->transform().localPosition = frame.LocalPosition({p.x, p.y, before.z});
        object->transform().localRotation = frame.LocalRotation(angle);
        world_->writingBack_ = nullptr;
        if (!moved_) object->ClearTransformMark();
        synced_.local = view.transform();
        synced_.position = frame.Position(synced_.local.localPosition);
        synced_.rotation = frame.Rotation(synced_.local.localRotation);
        synced_.scale = frame.Scale(synced_.local.localScale);
        steppedTo_ = synced_.position.xy();
        steppedToRotation_ = synced_.rotation;
    }
    steppedAt_ = world_->steps_;
    // A body that fell asleep in this step still moved during it: written once more, then dropped.
    return body_->IsAwake();
}

} // namespace mb::physics
