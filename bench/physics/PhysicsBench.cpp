// Measures what the adapter adds around b2World::Step: a board of 50 or 100 settled circle
// pieces in the play box, stepped alternately through PhysicsWorld::Step (flush, the marked
// objects' teleports, step, the awake bodies' write-back, delivery) and through the bare
// b2World::Step on the same bodies. Prints the median cost per step of each and their ratio,
// with sleeping allowed (a settled board sleeps) and with sleeping off (every body is solved
// every step).
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace mb;
using namespace mb::physics;

namespace {

constexpr int kSettleSteps = 1500;   // 30 s of game time
constexpr int kRounds = 25;
constexpr int kStepsPerRound = 200;
constexpr float kStep = 0.02f;

void AddBox(engine::Scene& scene, const char* name, Vec2 at, Vec2 size) {
    engine::Object* o = scene.CreateObject(name);
    o->SetPosition({at.x, at.y, 0});
    o->AddComponent<BoxCollider2D>()->SetSize(size);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double MicrosPerStep(F&& step) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kStepsPerRound; ++i) step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / kStepsPerRound;
}

void Run(int pieces, bool sleepingAllowed) {
    engine::Engine engine;
    PhysicsWorld world;
    engine::SceneManager::Register("Bench", [](engine::Scene&) {});
    engine::SceneManager::LoadScene("Bench", engine::LoadMode::Single);
    engine.RunFrame(0);
    engine::Scene& scene = *engine::SceneManager::GetActiveScene();

    AddBox(scene, "floor", {0, -0.5f}, {12, 1});
    AddBox(scene, "wallL", {-5.5f, 10}, {1, 22});
    AddBox(scene, "wallR", {5.5f, 10}, {1, 22});
    for (int i = 0; i < pieces; ++i) {
        engine::Object* o = scene.CreateObject("piece" + std::to_string(i));
        const float radius = 0.3f + 0.05f * static_cast<float>(i % 4);
        o->SetPosition({-4.2f + 0.93f * static_cast<float>(i % 10), 0.5f + 1.0f * static_cast<float>(i / 10), 0});
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetMass(100);
        rb->SetSleepingAllowed(sleepingAllowed);
        o->AddComponent<CircleCollider2D>()->SetRadius(radius);
    }
    for (int i = 0; i < kSettleSteps; ++i) world.Step(kStep);

    b2World& raw = world.box2d();
    int awake = 0;
    for (b2Body* b = raw.GetBodyList(); b; b = b->GetNext()) awake += b->IsAwake() ? 1 : 0;

    std::vector<double> adapter, bare;
    for (int r = 0; r < kRounds; ++r) {
        adapter.push_back(MicrosPerStep([&] { world.Step(kStep); }));
        bare.push_back(MicrosPerStep([&] {
            raw.Step(kStep, PhysicsWorld::kDefaultVelocityIterations, PhysicsWorld::kDefaultPositionIterations);
        }));
    }
    const double a = Median(adapter), b = Median(bare);
    std::printf("%-22s %3d pieces (%3d bodies awake): adapter %8.2f us/step, b2World::Step %8.2f us/step, "
                "ratio %.3f\n",
                sleepingAllowed ? "sleeping allowed" : "sleeping off", pieces, awake, a, b, a / b);
}

} // namespace

int main() {
    for (int pieces : {50, 100}) {
        Run(pieces, true);
        Run(pieces, false);
    }
    return 0;
}
