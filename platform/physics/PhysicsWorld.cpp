// The world: lazily applied changes, the step, the write-back, contact delivery and queries.
#include "platform/physics/PhysicsWorld.h"

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/Box2DConvert.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/ParentFrame.h"
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace mb::physics {
namespace {

PhysicsWorld* current = nullptr;

Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

template <class T>
void InsertByCreation(std::vector<T*>& list, T* item) {
    auto at = std::lower_bound(list.begin(), list.end(), item, [](const T* a, const T* b) {
        return a->creationIndex() < b->creationIndex();
    });
    if (at != list.end() && *at == item) return;
    list.insert(at, item);
}

template <class T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool ByCreation(const engine::Component* a, const engine::Component* b) {
    return a->creationIndex() < b->creationIndex();
}

// Collects fixtures whose shapes overlap a query shape.
class OverlapQuery : public b2QueryCallback {
public:
    OverlapQuery(const b2Shape& shape, const b2Transform& xf) : shape_(shape), xf_(xf) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (b2TestOverlap(fixture->GetShape(), 0, &shape_, 0, fixture->GetBody()->GetTransform(), xf_))
            found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;

private:
    const b2Shape& shape_;
    b2Transform xf_;
};

class PointQuery : public b2QueryCallback {
public:
    explicit PointQuery(b2Vec2 p) : p_(p) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (fixture->TestPoint(p_)) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;

private:
    b2Vec2 p_;
};

class RayQuery : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        hits.push_back({fixture, point, normal, fraction});
        return 1;   // keep going: filtering and ordering happen afterwards
    }
    struct Hit {
        b2Fixture* fixture;
        b2Vec2 point, normal;
        float fraction;
    };
    std::vector<Hit> hits;
};

} // namespace

// Buffers solid begin-contacts while the world steps; nothing else may happen in here. A contact
// that begins or ends wakes both bodies, even outside the step (a support hidden under a piece),
// so both are listed for the write-back.
class PhysicsWorld::ContactListener : public b2ContactListener {
public:
    explicit ContactListener(PhysicsWorld& world) : world_(world), out_(world.contacts_) {}
    void EndContact(b2Contact* contact) override {
        Touched(contact->GetFixtureA()->GetBody());
        Touched(contact->GetFixtureB()->GetBody());
    }
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Touched(fa->GetBody());
        Touched(fb->GetBody());
        if (fa->IsSensor() || fb->IsSensor()) return;
        Collider2D* a = ColliderOf(fa);
        Collider2D* b = ColliderOf(fb);
        if (!a || !b) return;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        const int32 n = contact->GetManifold()->pointCount;
        b2Vec2 point = 0.5f * (fa->GetBody()->GetPosition() + fb->GetBody()->GetPosition());
        if (n == 1) point = manifold.points[0];
        if (n == 2) point = 0.5f * (manifold.points[0] + manifold.points[1]);
        const uint64_t ia = a->creationIndex(), ib = b->creationIndex();
        out_.push_back({a, b, std::min(ia, ib), std::max(ia, ib), FromB2(point),
                        FromB2(fa->GetBody()->GetLinearVelocity()), FromB2(fb->GetBody()->GetLinearVelocity())});
    }

private:
    void Touched(b2Body* body) {
        if (auto* rb = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer)) world_.MarkAwake(rb);
    }

    PhysicsWorld& world_;
    std::vector<BufferedContact>& out_;
};

PhysicsWorld::PhysicsWorld(Vec2 gravity)
    : world_(std::make_unique<b2World>(ToB2(gravity))),
      listener_(std::make_unique<ContactListener>(*this)),
      self_(std::make_shared<PhysicsWorld*>(this)) {
    world_->SetContactListener(listener_.get());
    contacts_.reserve(256);
    current = this;
    engine::CurrentDrawPoseSource() = this;
}

PhysicsWorld::~PhysicsWorld() {
    *self_ = nullptr;
    // A world that goes with its scene takes its step hook along; one that outlives its engine has
    // nothing to remove.
    if (installedOn_ && engine::Engine::Current() == installedOn_) installedOn_->RemoveHooks(hookId_);
    // Components may outlive the world (the engine unloads its scenes later): cut them loose.
    for (Collider2D* c : colliders_) {
        if (c->ownBody_) c->gameObject()->UnwatchTransform(c);
        c->world_ = nullptr;
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->rigidbody_ = nullptr;
    }
    for (Rigidbody2D* b : bodies_) {
        b->gameObject()->UnwatchTransform(b);
        b->world_ = nullptr;
        b->body_ = nullptr;
        b->colliders_.clear();
    }
    world_->SetContactListener(nullptr);
    if (current == this) current = nullptr;
    if (engine::CurrentDrawPoseSource() == this) engine::CurrentDrawPoseSource() = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return current; }

void PhysicsWorld::Install(engine::Engine& engine) {
    engine::FrameHooks hooks;
    std::shared_ptr<PhysicsWorld*> self = self_;
    hooks.stepPhysics = [self](double step) {
        if (*self) (*self)->Step(step);
    };
    hookId_ = engine.AddHooks(std::move(hooks));
    installedOn_ = &engine;
}

void PhysicsWorld::SetGravity(Vec2 gravity) { world_->SetGravity(ToB2(gravity)); }

Vec2 PhysicsWorld::gravity() const { return FromB2(world_->GetGravity()); }

void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations) {
    velocityIterations_ = std::max(1, velocityIterations);
    positionIterations_ = std::max(1, positionIterations);
}

bool PhysicsWorld::locked() const { return stepping_ || world_->IsLocked(); }

void PhysicsWorld::Register(Rigidbody2D* body) {
    InsertByCreation(bodies_, body);
    bodiesChanged_ = true;
}
void PhysicsWorld::Register(Collider2D* collider) { InsertByCreation(colliders_, collider); }

void PhysicsWorld::Unregister(Rigidbody2D* body) {
    Erase(bodies_, body);
    bodiesChanged_ = true;
    Erase(dirtyBodies_, body);
    Erase(movedBodies_, body);
    Erase(awakeBodies_, body);
    body->moved_ = false;
    body->listed_ = false;
    std::replace(syncingBodies_.begin(), syncingBodies_.end(), body, static_cast<Rigidbody2D*>(nullptr));
}

void PhysicsWorld::Unregister(Collider2D* collider) {
    Erase(colliders_, collider);
    Erase(dirtyColliders_, collider);
    Erase(movedColliders_, collider);
    collider->moved_ = false;
    std::replace(syncingColliders_.begin(), syncingColliders_.end(), collider, static_cast<Collider2D*>(nullptr));
    // A contact still waiting for delivery must not name a collider that is gone.
    for (BufferedContact& c : contacts_) {
        if (c.a == collider) c.a = nullptr;
        if (c.b == collider) c.b = nullptr;
    }
}

void PhysicsWorld::MarkDirty(Rigidbody2D* body) {
    if (body->dirty_) return;
    body->dirty_ = true;
    dirtyBodies_.push_back(body);
}

void PhysicsWorld::MarkDirty(Collider2D* collider) {
    if (collider->dirty_) return;
    collider->dirty_ = true;
    dirtyColliders_.push_back(collider);
}

void PhysicsWorld::MarkMoved(Rigidbody2D* body) {
    if (body->moved_) return;
    body->moved_ = true;
    movedBodies_.push_back(body);
}

void PhysicsWorld::MarkMoved(Collider2D* collider) {
    if (collider->moved_) return;
    collider->moved_ = true;
    movedColliders_.push_back(collider);
}

void PhysicsWorld::MarkAwake(Rigidbody2D* body) {
    if (body->listed_) return;
    body->listed_ = true;
    awakeBodies_.push_back(body);
}

void PhysicsWorld::DestroyBody(b2Body* body) {
    if (!body) return;
    // Its owner may be gone by the time Box2D ends the body's contacts.
    body->GetUserData().pointer = 0;
    if (locked()) doomedBodies_.push_back(body);
    else world_->DestroyBody(body);
}

void PhysicsWorld::Flush() {
    if (locked()) return;
    for (b2Body* body : doomedBodies_) world_->DestroyBody(body);
    doomedBodies_.clear();
    // Bodies first (colliders need them); each list in creation order so that Box2D sees the
    // same sequence of creations whatever order the game marked them in. Syncing a body may
    // mark colliders, so the collider list is taken after.
    while (!dirtyBodies_.empty() || !dirtyColliders_.empty()) {
        if (!dirtyBodies_.empty()) {
            syncingBodies_.swap(dirtyBodies_);
            std::sort(syncingBodies_.begin(), syncingBodies_.end(), ByCreation);
            for (size_t i = 0; i < syncingBodies_.size(); ++i)
                if (Rigidbody2D* b = syncingBodies_[i]) b->Sync();
            syncingBodies_.clear();
            continue;
        }
        syncingColliders_.swap(dirtyColliders_);
        std::sort(syncingColliders_.begin(), syncingColliders_.end(), ByCreation);
        for (size_t i = 0; i < syncingColliders_.size(); ++i)
            if (Collider2D* c = syncingColliders_[i]) c->Sync();
        syncingColliders_.clear();
    }
    SyncTransforms();
}

void PhysicsWorld::SyncTransforms() {
    // Teleports in creation order: Box2D's pair order, and so the game, must not depend on the
    // order in which code moved things.
    if (!movedBodies_.empty()) {
        std::sort(movedBodies_.begin(), movedBodies_.end(), ByCreation);
        const size_t count = movedBodies_.size();
        for (size_t i = 0; i < count; ++i) {
            Rigidbody2D* b = movedBodies_[i];
            b->moved_ = false;
            b->gameObject()->ClearTransformMark();
            // A hidden body is placed when it is shown again.
            if (b->body_ && b->body_->IsEnabled()) b->SyncFromObject(false);
        }
        movedBodies_.erase(movedBodies_.begin(), movedBodies_.begin() + static_cast<std::ptrdiff_t>(count));
    }
    if (!movedColliders_.empty()) {
        std::sort(movedColliders_.begin(), movedColliders_.end(), ByCreation);
        const size_t count = movedColliders_.size();
        for (size_t i = 0; i < count; ++i) {
            Collider2D* c = movedColliders_[i];
            c->moved_ = false;
            c->gameObject()->ClearTransformMark();
            c->SyncOwnBody();
        }
        movedColliders_.erase(movedColliders_.begin(), movedColliders_.begin() + static_cast<std::ptrdiff_t>(count));
    }
}

void PhysicsWorld::Step(double seconds) {
    if (stepping_ || delivering_) {
        log::Error("physics: Step called while the world steps or delivers contacts; ignored");
        return;
    }
    Flush();
    stepping_ = true;
    ++steps_;
    world_->Step(static_cast<float>(seconds), velocityIterations_, positionIterations_);
    stepping_ = false;
    for (b2Body* body : doomedBodies_) world_->DestroyBody(body);
    doomedBodies_.clear();
    WriteBack();
    Deliver();
}

bool PhysicsWorld::DrawPose(const engine::Object& object, Vec3& position, float& rotation) const {
    return DrawPoseAt(object, engine::Time::fixedStepFraction(), position, rotation);
}

bool PhysicsWorld::DrawPoseAt(const engine::Object& object, double fraction, Vec3& position, float& rotation) const {
    // The nearest body at or above the object carries it; a body further up moves that one
    // (and so the object) only through a teleport, which is drawn where it is.
    for (const engine::Object* o = &object; o; o = o->parent()) {
        const Rigidbody2D* body = nullptr;
        for (const auto& c : o->components())
            if ((body = dynamic_cast<const Rigidbody2D*>(c.get())) && !body->destroyed()) break;
        if (!body || body->destroyed()) continue;
        if (body->world_ != this) return false;
        Vec2 at;
        float turn = 0;
        if (!body->InterpolatedPose(fraction, at, turn)) return false;
        const Vec3 objectAt = object.position();
        if (o == &object) {
            position = {at.x, at.y, objectAt.z};
            rotation = turn;
            return true;
        }
        // A child keeps its place on the body: turned and moved with it.
        const Vec2 bodyAt = o->position().xy();
        const float delta = (turn - o->rotation()) * kDegToRad;
        const Vec2 offset = objectAt.xy() - bodyAt;
        const float c = std::cos(delta), s = std::sin(delta);
        position = {at.x + offset.x * c - offset.y * s, at.y + offset.x * s + offset.y * c, objectAt.z};
        rotation = object.rotation() + (turn - o->rotation());
        return true;
    }
    return false;
}

bool PhysicsWorld::Simulated(const Rigidbody2D* body) {
    return body->body_ && body->body_->IsEnabled() && body->body_->GetType() != b2_staticBody;
}

void PhysicsWorld::WriteBack() {
    if (bodiesChanged_) {
        bodiesChanged_ = false;
        simulatedBodies_ = static_cast<int>(std::count_if(bodies_.begin(), bodies_.end(), Simulated));
    }
    int listed = 0;
    const size_t before = awakeBodies_.size();
    // Siblings share their parent's pose; a body that is a parent (or further up) drops it.
    ParentFrame frame;
    auto writeBack = [&frame](Rigidbody2D* b) {
        b->listed_ = b->WriteBack(frame);
        if (const engine::Object* o = b->gameObject()) frame.Moved(*o);
    };
    for (size_t i = 0; i < before; ++i) {
        Rigidbody2D* b = awakeBodies_[i];
        listed += Simulated(b) ? 1 : 0;
        writeBack(b);
    }
    // Every body was awake going in: none could be woken.
    if (listed >= simulatedBodies_) {
        Compact();
        return;
    }
    // The step may have woken sleeping bodies: each touches (through a contact) one that was
    // awake, so they are found from the list and join it; the loop reaches them too.
    for (size_t i = 0; i < awakeBodies_.size(); ++i) {
        Rigidbody2D* b = awakeBodies_[i];
        if (i >= before) writeBack(b);
        if (!b->body_ || !b->body_->IsEnabled()) continue;
        for (b2ContactEdge* edge = b->body_->GetContactList(); edge; edge = edge->next) {
            b2Body* other = edge->other;
            if (!other->IsAwake()) continue;
            auto* rb = reinterpret_cast<Rigidbody2D*>(other->GetUserData().pointer);
            if (rb && !rb->listed_) {
                rb->listed_ = true;
                awakeBodies_.push_back(rb);
            }
        }
    }
    Compact();
}

void PhysicsWorld::Compact() {
    awakeBodies_.erase(std::remove_if(awakeBodies_.begin(), awakeBodies_.end(),
                                      [](const Rigidbody2D* b) { return !b->listed_; }),
                       awakeBodies_.end());
}

void PhysicsWorld::Deliver() {
    if (contacts_.empty()) return;
    // Box2D's own order depends on its internal pair order; ours depends only on which
    // colliders were made first.
    std::sort(contacts_.begin(), contacts_.end(), [](const BufferedContact& x, const BufferedContact& y) {
        return x.lowIndex != y.lowIndex ? x.lowIndex < y.lowIndex : x.highIndex < y.highIndex;
    });
    delivering_ = true;
    const auto deliveryStart = std::chrono::steady_clock::now();
    // Index loop: a rule may destroy colliders, which clears their entries in place.
    for (size_t i = 0; i < contacts_.size(); ++i) {
        const bool aFirst = contacts_[i].a && contacts_[i].a->creationIndex() == contacts_[i].lowIndex;
        for (int side = 0; side < 2; ++side) {
            const BufferedContact c = contacts_[i];
            const bool toA = (side == 0) == aFirst;
            if (toA) DeliverTo(c.a, c.b, c.point, c.velocityA, c.velocityB);
            else DeliverTo(c.b, c.a, c.point, c.velocityB, c.velocityA);
        }
    }
    deliverySeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - deliveryStart).count();
    delivering_ = false;
    contacts_.clear();
}

void PhysicsWorld::DeliverTo(Collider2D* self, Collider2D* other, Vec2 point, Vec2 selfVelocity,
                             Vec2 otherVelocity) {
    // Skips a side hidden or switched off by an earlier delivery of this batch (a merge).
    if (!self || !other || !self->isActiveAndEnabled() || other->destroyed()) return;
    engine::Collision collision;
    collision.other = other->gameObject();
    collision.otherCollider = other;
    collision.otherBody = other->rigidbody_;
    collision.point = point;
    collision.relativeVelocity = otherVelocity - selfVelocity;
    self->gameObject()->SendCollisionEnter(collision);
}

bool PhysicsWorld::Accepts(const Collider2D* collider, bool includeTriggers) const {
    return collider && (includeTriggers || !collider->isTrigger()) && collider->isActiveAndEnabled();
}

// The colliders of `fixtures` that a query takes, in creation order, each once.
void PhysicsWorld::AddAccepted(const std::vector<b2Fixture*>& fixtures, bool includeTriggers,
                               std::vector<Collider2D*>& found) const {
    for (b2Fixture* f : fixtures) {
        Collider2D* c = ColliderOf(f);
        if (Accepts(c, includeTriggers)) found.push_back(c);
    }
    std::sort(found.begin(), found.end(), ByCreation);
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

void PhysicsWorld::CollectPoint(Vec2 point, bool includeTriggers, std::vector<Collider2D*>& found) {
    PointQuery query(ToB2(point));
    b2AABB box;
    box.lowerBound = ToB2(point) - b2Vec2(b2_epsilon, b2_epsilon);
    box.upperBound = ToB2(point) + b2Vec2(b2_epsilon, b2_epsilon);
    world_->QueryAABB(&query, box);
    AddAccepted(query.found, includeTriggers, found);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance, bool includeTriggers) {
    std::vector<RaycastHit> hits;
    if (locked()) return hits;
    Flush();
    const float length = direction.Length();
    auto hitOf = [](Collider2D* c) {
        RaycastHit h;
        h.collider = c;
        h.object = c->gameObject();
        h.rigidbody = c->attachedRigidbody();
        return h;
    };
    // Colliders that hold the origin are hit at once (and are all a zero-length ray sees).
    std::vector<Collider2D*> inside;
    CollectPoint(origin, includeTriggers, inside);
    for (Collider2D* c : inside) {
        RaycastHit h = hitOf(c);
        h.point = origin;
        h.normal = length > 0 ? direction * (-1 / length) : Vec2{};
        hits.push_back(h);
    }
    if (length <= 0 || !(distance > 0)) return hits;

    const Vec2 unit = direction / length;
    const float reach = std::min(distance, kMaxRayDistance);
    RayQuery query;
    world_->RayCast(&query, ToB2(origin), ToB2(origin + unit * reach));
    const size_t fromInside = hits.size();
    for (const RayQuery::Hit& r : query.hits) {
        Collider2D* c = ColliderOf(r.fixture);
        if (!Accepts(c, includeTriggers)) continue;
        if (std::find(inside.begin(), inside.end(), c) != inside.end()) continue;
        RaycastHit h = hitOf(c);
        h.point = FromB2(r.point);
        h.normal = FromB2(r.normal);
        h.fraction = r.fraction;
        h.distance = r.fraction * reach;
        hits.push_back(h);
    }
    std::sort(hits.begin() + static_cast<std::ptrdiff_t>(fromInside), hits.end(),
              [](const RaycastHit& x, const RaycastHit& y) {
                  return x.fraction != y.fraction ? x.fraction < y.fraction
                                                  : x.collider->creationIndex() < y.collider->creationIndex();
              });
    return hits;
}

RaycastHit PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, bool includeTriggers) {
    std::vector<RaycastHit> hits = RaycastAll(origin, direction, distance, includeTriggers);
    return hits.empty() ? RaycastHit{} : hits.front();
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 point, float radius, bool includeTriggers) {
    std::vector<Collider2D*> found;
    if (locked() || !(radius >= 0)) return found;
    Flush();
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform xf;
    xf.Set(ToB2(point), 0);
    OverlapQuery query(circle, xf);
    b2AABB box;
    box.lowerBound = ToB2(point) - b2Vec2(radius, radius);
    box.upperBound = ToB2(point) + b2Vec2(radius, radius);
    world_->QueryAABB(&query, box);
    AddAccepted(query.found, includeTriggers, found);
    return found;
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 point, bool includeTriggers) {
    if (locked()) return nullptr;
    Flush();
    std::vector<Collider2D*> found;
    CollectPoint(point, includeTriggers, found);
    return found.empty() ? nullptr : found.front();
}

} // namespace mb::physics
