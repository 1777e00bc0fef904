// A bare Box2D world holding the same bodies as another, for timing Box2D alone against the
// adapter. Header only: each benchmark that wants it includes it.
#pragma once

#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace mb::bench {

/// The bodies and fixtures of `source` as they stand, made in their creation order (Box2D lists
/// the newest first) so that both worlds meet the same contacts in the same order: type, pose,
/// velocities, damping, flags (awake included), mass data and every fixture. No listener.
/// Box2D gives no way to copy a body's sleep timer, the contacts and their warm-start impulses:
/// the copy's timers start at zero and its contacts are found again by its first step.
inline std::unique_ptr<b2World> CopyWorld(const b2World& source) {
    auto copy = std::make_unique<b2World>(source.GetGravity());
    copy->SetAllowSleeping(source.GetAllowSleeping());
    std::vector<const b2Body*> bodies;
    for (const b2Body* b = source.GetBodyList(); b; b = b->GetNext()) bodies.push_back(b);
    std::reverse(bodies.begin(), bodies.end());
    std::vector<const b2Fixture*> fixtures;
    for (const b2Body* body : bodies) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearVelocity = body->GetLinearVelocity();
        def.angularVelocity = body->GetAngularVelocity();
        def.linearDamping = body->GetLinearDamping();
        def.angularDamping = body->GetAngularDamping();
        def.allowSleep = body->IsSleepingAllowed();
        def.awake = body->IsAwake();
        def.fixedRotation = body->IsFixedRotation();
        def.bullet = body->IsBullet();
        def.enabled = body->IsEnabled();
        def.gravityScale = body->GetGravityScale();
        b2Body* made = copy->CreateBody(&def);
        fixtures.clear();
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) fixtures.push_back(f);
        std::reverse(fixtures.begin(), fixtures.end());
        for (const b2Fixture* f : fixtures) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            made->CreateFixture(&fd);
        }
        if (def.type == b2_dynamicBody) {
            b2MassData mass;
            body->GetMassData(&mass);
            made->SetMassData(&mass);
        }
    }
    return copy;
}

/// Bodies, in list order, whose awake flag differs between the two worlds (or -1 when the
/// worlds hold different numbers of bodies).
inline int AwakeMismatches(const b2World& a, const b2World& b) {
    if (a.GetBodyCount() != b.GetBodyCount()) return -1;
    int differ = 0;
    for (const b2Body *x = a.GetBodyList(), *y = b.GetBodyList(); x && y; x = x->GetNext(), y = y->GetNext())
        differ += x->IsAwake() != y->IsAwake() ? 1 : 0;
    return differ;
}

} // namespace mb::bench
