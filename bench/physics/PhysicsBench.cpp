// What the adapter adds around b2World::Step. A box and 50 or 100 pieces are built through the
// adapter with the game's settings (gravity, iterations, masses, drag, friction, bounce, radii of
// the first five levels, pieces as children of one root, each with a child for its face and a
// component that hears its contacts), then an exact copy of the resulting Box2D bodies is made in
// a bare b2World (same creation order, fixtures, mass data; no listener). Both are stepped over the
// same steps, alternately in short chunks: while the pieces fall and jostle (everything awake),
// then once the board has settled and sleeps. Each run starts from a fresh build; the figures are
// medians over the runs. At the end of each run both worlds must still hold the same poses, bit
// for bit, or the comparison was not like with like.
//
//   physics_bench [runs=7]
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

#include "bench/shared/Box2DCopy.h"

#include <box2d/box2d.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifndef MB_BUILD_TYPE
#define MB_BUILD_TYPE "unknown"
#endif

using namespace mb;
using namespace mb::physics;
using Clock = std::chrono::steady_clock;

namespace {

// The game's play settings, kept in step with the game scene's own.
constexpr Vec2 kGravity = {0, -20};
constexpr int kVelocityIterations = 10;
constexpr int kPositionIterations = 8;
constexpr float kMass = 100;
constexpr float kFriction = 0.5f;
constexpr float kBounce = 0.05f;
constexpr float kDrag = 0.1f;
constexpr float kAngularDrag = 0.8f;
constexpr std::array<float, 5> kRadius = {0.45f, 0.6f, 0.78f, 0.95f, 1.15f};
constexpr float kFloorY = -6.5f;
constexpr float kHalfWidth = 5;
constexpr float kStep = 0.02f;

constexpr int kAwakeChunk = 10;      // steps timed in one go before switching worlds
constexpr int kSettledChunk = 50;    // a settled step is short: more of them between switches
constexpr int kAwakeSteps = 150;     // the first 3 s: falling and jostling
constexpr int kMaxSettleSteps = 6000;
constexpr int kSettledSteps = 2000;
constexpr double kAwakeTarget = 1.10;
constexpr double kSettledTarget = 1.05;

class ContactCounter : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision&) override { ++count; }
    long count = 0;
};

void AddBox(engine::Scene& scene, const char* name, Vec2 at, Vec2 size) {
    engine::Object* o = scene.CreateObject(name);
    o->SetPosition({at.x, at.y, 0});
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetFriction(kFriction);
    box->SetRestitution(0);
}

bool SamePoses(const b2World& a, const b2World& b) {
    const b2Body* x = a.GetBodyList();
    const b2Body* y = b.GetBodyList();
    for (; x && y; x = x->GetNext(), y = y->GetNext()) {
        const b2Transform& p = x->GetTransform();
        const b2Transform& q = y->GetTransform();
        if (std::memcmp(&p, &q, sizeof p) != 0 || x->IsAwake() != y->IsAwake()) return false;
    }
    return !x && !y;
}

int AwakeBodies(const b2World& world) {
    int awake = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        awake += b->GetType() == b2_dynamicBody && b->IsAwake() ? 1 : 0;
    return awake;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Phase {
    double adapterMicros = 0;   // per step
    double bareMicros = 0;
    double awakeBodies = 0;     // on average over the timed steps
};

struct RunResult {
    Phase awake, settled;
    int settleSteps = 0;
    long contacts = 0;
    bool samePoses = false;
};

class Board {
public:
    explicit Board(int pieces) {
        engine::SceneManager::Register("PhysicsBench", [](engine::Scene&) {});
        engine::SceneManager::LoadScene("PhysicsBench", engine::LoadMode::Single);
        engine_.RunFrame(0);
        world_.SetIterations(kVelocityIterations, kPositionIterations);
        engine::Scene& scene = *engine::SceneManager::GetActiveScene();
        // Pieces first, so that the bodies and the fixtures are made in the same order.
        engine::Object* root = scene.CreateObject("root_Bubble");
        for (int i = 0; i < pieces; ++i) {
            const int column = i % 8, row = i / 8;
            engine::Object* o = root->CreateChild("Bubble");
            const float jitter = 0.07f * static_cast<float>((i * 7) % 5) - 0.14f;
            o->SetPosition({-4.0f + 1.14f * static_cast<float>(column) + jitter, kFloorY + 1.5f + 2.4f * static_cast<float>(row), 0});
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->SetMass(kMass);
            rb->SetDrag(kDrag);
            rb->SetAngularDrag(kAngularDrag);
            auto* col = o->AddComponent<CircleCollider2D>();
            col->SetFriction(kFriction);
            col->SetRestitution(kBounce);
            col->SetRadius(kRadius[static_cast<size_t>((i * 3) % 5)]);
            o->CreateChild("sr_Main");
            counters_.push_back(o->AddComponent<ContactCounter>());
        }
        const float wallHeight = 2.4f * static_cast<float>(pieces / 8 + 2) + 4;
        AddBox(scene, "floor", {0, kFloorY - 0.5f}, {2 * kHalfWidth + 2, 1});
        AddBox(scene, "wallL", {-kHalfWidth - 0.5f, kFloorY + wallHeight / 2}, {1, wallHeight});
        AddBox(scene, "wallR", {kHalfWidth + 0.5f, kFloorY + wallHeight / 2}, {1, wallHeight});
        world_.Flush();
        bare_ = bench::CopyWorld(world_.box2d());
    }

    /// Times `steps` steps of each world, alternately in chunks of `chunk`.
    Phase Time(int steps, int chunk) {
        Phase phase;
        double adapter = 0, bare = 0;
        long awake = 0;
        for (int done = 0; done < steps; done += chunk) {
            const int n = std::min(chunk, steps - done);
            awake += static_cast<long>(AwakeBodies(*bare_)) * n;
            auto t0 = Clock::now();
            for (int i = 0; i < n; ++i) world_.Step(kStep);
            auto t1 = Clock::now();
            for (int i = 0; i < n; ++i) bare_->Step(kStep, kVelocityIterations, kPositionIterations);
            auto t2 = Clock::now();
            adapter += std::chrono::duration<double, std::micro>(t1 - t0).count();
            bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
        }
        phase.adapterMicros = adapter / steps;
        phase.bareMicros = bare / steps;
        phase.awakeBodies = static_cast<double>(awake) / steps;
        return phase;
    }

    /// Steps both until every piece sleeps; the number of steps it took, or -1.
    int Settle() {
        for (int i = 0; i < kMaxSettleSteps; ++i) {
            if (AwakeBodies(world_.box2d()) == 0 && AwakeBodies(*bare_) == 0) return i;
            world_.Step(kStep);
            bare_->Step(kStep, kVelocityIterations, kPositionIterations);
        }
        return -1;
    }

    bool SamePoses() { return ::SamePoses(world_.box2d(), *bare_); }
    long Contacts() const {
        long n = 0;
        for (const ContactCounter* c : counters_) n += c->count;
        return n;
    }

private:
    engine::Engine engine_;
    PhysicsWorld world_{kGravity};
    std::unique_ptr<b2World> bare_;
    std::vector<ContactCounter*> counters_;
};

RunResult RunOnce(int pieces) {
    Board board(pieces);
    RunResult r;
    r.awake = board.Time(kAwakeSteps, kAwakeChunk);
    r.settleSteps = board.Settle();
    r.settled = board.Time(kSettledSteps, kSettledChunk);
    r.contacts = board.Contacts();
    r.samePoses = board.SamePoses();
    return r;
}

std::string FirstLine(const char* path, const char* key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0) continue;
        const size_t value = line.find_first_not_of(" \t", line.find(':') + 1);
        return value == std::string::npos ? "?" : line.substr(value);
    }
    return "?";
}

void Report(const char* label, int pieces, const std::vector<RunResult>& runs, Phase RunResult::*phase,
            double target) {
    std::vector<double> adapter, bare, ratio, awake;
    for (const RunResult& r : runs) {
        const Phase& p = r.*phase;
        adapter.push_back(p.adapterMicros);
        bare.push_back(p.bareMicros);
        ratio.push_back(p.adapterMicros / p.bareMicros);
        awake.push_back(p.awakeBodies);
    }
    const double m = Median(ratio);
    std::printf("%3d pieces, %-8s (%5.1f awake): adapter %8.2f us/step, b2World::Step %8.2f us/step, ratio %.3f "
                "(runs %.3f-%.3f), target %.2f: %s\n",
                pieces, label, Median(awake), Median(adapter), Median(bare), m,
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()), target,
                m <= target ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 7;
    utsname host{};
    uname(&host);
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("conditions: %s %s, %s, %ld cores, load %.2f; build %s; %d runs a case, median; "
                "%d steps awake then %d settled, timed alternately in chunks of %d and %d\n",
                host.sysname, host.machine, FirstLine("/proc/cpuinfo", "model name").c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                load, MB_BUILD_TYPE, runs, kAwakeSteps, kSettledSteps, kAwakeChunk, kSettledChunk);
    int status = 0;
    for (int pieces : {50, 100}) {
        std::vector<RunResult> results;
        for (int r = 0; r < runs; ++r) results.push_back(RunOnce(pieces));
        Report("awake", pieces, results, &RunResult::awake, kAwakeTarget);
        Report("settled", pieces, results, &RunResult::settled, kSettledTarget);
        const RunResult& first = results.front();
        bool same = true;
        for (const RunResult& r : results) same = same && r.samePoses;
        std::printf("    settled after %d steps, %ld contacts delivered, poses identical to the bare copy: %s\n",
                    first.settleSteps, first.contacts, same ? "yes" : "NO");
        if (!same || first.settleSteps < 0) status = 1;
    }
    return status;
}
