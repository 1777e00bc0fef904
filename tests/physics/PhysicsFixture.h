// A tiny world for the physics tests: an engine with one empty scene, a world installed on it,
// and helpers that make circles, walls and a component that records the contacts it receives.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace mb::physics::test {

using engine::Collision;
using engine::Object;

/// Records every contact delivered to its object, and whether the world was still stepping.
class ContactRecorder : public engine::Component {
public:
    struct Entry {
        Collision collision;
        bool worldLocked;
    };
    std::vector<Entry> entries;
    std::function<void(ContactRecorder&, const Collision&)> onContact;

protected:
    void OnCollisionEnter(const Collision& collision) override {
        entries.push_back({collision, PhysicsWorld::Current()->box2d().IsLocked()});
        if (onContact) onContact(*this, collision);
    }
};

/// Builds the objects of a run on the engine it was made with.
struct Board {
    engine::Scene* scene = nullptr;

    void Open() {
        engine::SceneManager::Register("Physics", [](engine::Scene&) {});
        engine::SceneManager::LoadScene("Physics", engine::LoadMode::Single);
        engine::Engine::Current()->RunFrame(0);   // completes the load without a physics step
        scene = engine::SceneManager::GetActiveScene();
    }
    Object* Circle(const std::string& name, Vec2 at, float radius,
                   RigidbodyType2D type = RigidbodyType2D::Dynamic, float mass = 1) {
        Object* o = scene->CreateObject(name);
        o->SetPosition({at.x, at.y, 0});
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetBodyType(type);
        rb->SetMass(mass);
        o->AddComponent<CircleCollider2D>()->SetRadius(radius);
        o->AddComponent<ContactRecorder>();
        return o;
    }
    Object* Box(const std::string& name, Vec2 at, Vec2 size) {
        Object* o = scene->CreateObject(name);
        o->SetPosition({at.x, at.y, 0});
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        o->AddComponent<ContactRecorder>();
        return o;
    }
    /// A floor whose top is at y = 0 and walls at x = -5 and x = 5.
    void PlayBox() {
        Box("floor", {0, -0.5f}, {12, 1});
        Box("wallL", {-5.5f, 5}, {1, 12});
        Box("wallR", {5.5f, 5}, {1, 12});
    }
};

inline Rigidbody2D* Body(Object* o) { return o->GetComponent<Rigidbody2D>(); }
inline CircleCollider2D* CircleOf(Object* o) { return o->GetComponent<CircleCollider2D>(); }
inline ContactRecorder* Recorder(Object* o) { return o->GetComponent<ContactRecorder>(); }
inline Vec2 At(Object* o) { return o->position().xy(); }

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        world.Install(engine);
        board.Open();
    }
    /// One frame of exactly one physics step.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) engine.RunFrame(engine::Time::kFixedStep);
    }
    Object* Circle(const std::string& name, Vec2 at, float radius,
                   RigidbodyType2D type = RigidbodyType2D::Dynamic, float mass = 1) {
        return board.Circle(name, at, radius, type, mass);
    }
    Object* Box(const std::string& name, Vec2 at, Vec2 size) { return board.Box(name, at, size); }

    engine::Engine engine;
    PhysicsWorld world{{0, -10}};
    Board board;
};

} // namespace mb::physics::test
