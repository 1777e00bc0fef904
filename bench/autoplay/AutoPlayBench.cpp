// Whole games played by the game's own automatic player, headless and unthrottled, at the
// default 540x960 with the default settings plus `developer.autoPlay`, on a fixed seed. Each game
// goes as a player's would: the start button is pressed, the up arrow raises the time scale, the
// A key switches the player on, it plays until the game ends, and the game-over panel's restart
// button starts the next. Prints games, frames and their rates, game seconds per real second
// (from the first game scene on, without the wall time of the bench's own physics replays; then
// the whole run with the start-up and the replays),
// the physics step split into the adapter's own work and the game's contact rules, the adapter's
// own step against Box2D's step on a copy of the same bodies, the games' frame time percentiles, the
// peak memory and a hash of the games (each game's score, pieces and drops) that two runs with
// the same seed must share.
//
//   autoplay_bench [games=20] [seed=1] [ups=1] [draw=0]
//
// ups: up-arrow presses per game (time scale 1 + 10 x ups); draw=1 draws every frame.
#include "app/App.h"
#include "app/HeadlessDriver.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/GameUi.h"
#include "scenes/art/Art.h"
#include "scenes/art/BombArt.h"
#include "scenes/art/RankingArt.h"
#include "scenes/sound/SoundBank.h"

#include "bench/shared/Box2DCopy.h"

#include <box2d/box2d.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifndef MB_BUILD_TYPE
#define MB_BUILD_TYPE "unknown"
#endif

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using mb::engine::Engine;
using mb::engine::Time;

namespace {

constexpr int kMaxFramesPerGame = 60 * 60 * 30;   // a game that never ends stops the run
constexpr int kMaxFramesToLoad = 60 * 30;
constexpr int kMaxFramesToPanel = 60 * 60;
constexpr int kSampleEvery = 25;     // physics steps in play between two replays
constexpr int kReplaySteps = 10;     // steps timed per replay, after one untimed warm-up step

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

CS_PlayController* Play() { return CS_PlayController::PlayController.get(); }

/// FNV-1a over the values that make a game: equal seeds must give equal hashes.
struct GameHash {
    uint64_t value = 1469598103934665603ull;
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= (v >> (8 * i)) & 0xff;
            value *= 1099511628211ull;
        }
    }
};

int AwakeBodies(const b2World& world) {
    int awake = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        awake += b->GetType() == b2_dynamicBody && b->IsAwake() ? 1 : 0;
    return awake;
}

/// Time of a run of physics steps, split into the adapter's own work and the game's contact
/// rules (the delivery of the step's contacts), with Box2D's own share of the adapter's part.
struct StepTimes {
    long steps = 0;
    double totalMicros = 0;      // the whole of PhysicsWorld::Step
    double rulesMicros = 0;      // contacts handed to the objects
    double box2dMicros = 0;      // b2World::Step inside it, by Box2D's own profile
    long deliveringSteps = 0;    // steps that had contacts to hand out

    void Add(double total, double rules, double box2d) {
        ++steps;
        totalMicros += total;
        rulesMicros += rules;
        box2dMicros += box2d;
        deliveringSteps += rules > 0 ? 1 : 0;
    }
    double PerStep(double micros) const { return steps > 0 ? micros / static_cast<double>(steps) : 0; }
    double Total() const { return PerStep(totalMicros); }
    double Rules() const { return PerStep(rulesMicros); }
    double Own() const { return PerStep(totalMicros - rulesMicros); }
    double Box2d() const { return PerStep(box2dMicros); }
    double RulesWhenDelivering() const {
        return deliveringSteps > 0 ? rulesMicros / static_cast<double>(deliveringSteps) : 0;
    }
};

/// Times every step of the game's physics world through two engine hooks around the world's own,
/// and now and then replays the same bodies in a bare b2World made from them. The replays only
/// read the game's world.
class StepMeter {
public:
    explicit StepMeter(Engine& engine) : engine_(engine) {
        mb::engine::FrameHooks before;
        before.stepPhysics = [this](double) { BeforeStep(); };
        engine_.AddHooks(std::move(before));   // ahead of every game scene's world
    }

    /// Call once a new game scene's world is installed: the closing hook must come after it.
    void Follow() {
        if (afterId_) engine_.RemoveHooks(afterId_);
        mb::engine::FrameHooks after;
        after.stepPhysics = [this](double) { AfterStep(); };
        afterId_ = engine_.AddHooks(std::move(after));
        skip_ = 0;
        window_ = 0;
    }

    StepTimes all;
    StepTimes sampled;           // the game's steps that match a replay's timed ones
    long bareSteps = 0;
    double bareMicros = 0;
    long replays = 0;
    long bodiesReplayed = 0;
    long awakeReplayed = 0;
    long awakeMismatches = 0;    // bodies whose awake flag the copy did not keep
    /// Wall time the replays took, kept out of the frame times.
    Clock::duration spent{};

private:
    void BeforeStep() {
        world_ = mb::physics::PhysicsWorld::Current();
        deliveryBefore_ = world_ ? world_->deliverySeconds() : 0;
        started_ = Clock::now();
    }

    void AfterStep() {
        const auto now = Clock::now();
        const double micros = Micros(now - started_);
        mb::physics::PhysicsWorld* world = mb::physics::PhysicsWorld::Current();
        // A world swapped between the two hooks is counted whole as the adapter's.
        const bool same = world && world == world_;
        const double rules = same ? (world->deliverySeconds() - deliveryBefore_) * 1e6 : 0;
        const double box2d = same ? static_cast<double>(world->box2d().GetProfile().step) * 1e3 : 0;
        all.Add(micros, rules, box2d);
        if (skip_ > 0) {
            --skip_;
        } else if (window_ > 0) {
            --window_;
            sampled.Add(micros, rules, box2d);
        }
        CS_PlayController* pc = Play();
        if (!pc || !same || !pc->b_GameOn || pc->gameOverStage != CS_PlayController::kPlaying) return;
        if (++sinceReplay_ < kSampleEvery || window_ > 0) return;
        sinceReplay_ = 0;
        Replay(world->box2d());
        spent += Clock::now() - now;
    }

    // The copy's first step finds its contacts, as the game's next step (not timed either)
    // carries on with its own; both time the kReplaySteps after that, from the same bodies.
    void Replay(const b2World& source) {
        std::unique_ptr<b2World> copy = mb::bench::CopyWorld(source);
        const int differ = mb::bench::AwakeMismatches(source, *copy);
        awakeMismatches += differ < 0 ? copy->GetBodyCount() : differ;
        awakeReplayed += AwakeBodies(source);
        const float step = static_cast<float>(Time::kFixedStep);
        copy->Step(step, game_layout::kVelocityIterations, game_layout::kPositionIterations);
        const auto t0 = Clock::now();
        for (int i = 0; i < kReplaySteps; ++i)
            copy->Step(step, game_layout::kVelocityIterations, game_layout::kPositionIterations);
        bareMicros += Micros(Clock::now() - t0);
        bareSteps += kReplaySteps;
        bodiesReplayed += copy->GetBodyCount();
        ++replays;
        skip_ = 1;
        window_ = kReplaySteps;
    }

    Engine& engine_;
    int afterId_ = 0;
    Clock::time_point started_;
    mb::physics::PhysicsWorld* world_ = nullptr;
    double deliveryBefore_ = 0;
    int sinceReplay_ = 0;
    int skip_ = 0;
    int window_ = 0;
};

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return sorted[i];
}

/// Peak resident memory from the kernel, in MiB (VmHWM), or -1 where it cannot be read.
double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

struct Run {
    HeadlessDriver& driver;
    StepMeter& meter;
    std::vector<double> frameMs;
    long frames = 0;

    /// One frame, timed without the replays it ran.
    void Frame() {
        const Clock::duration spentBefore = meter.spent;
        const auto t0 = Clock::now();
        driver.RunFrames(1);
        const Clock::duration took = Clock::now() - t0 - (meter.spent - spentBefore);
        frameMs.push_back(std::chrono::duration<double, std::milli>(took).count());
        ++frames;
    }
    bool Send(const json& command) { return driver.Handle(command.dump()).value("ok", false); }
    bool Key(const char* key) { return Send({{"op", "key"}, {"key", key}}); }
    bool Click(const char* name) { return Send({{"op", "click"}, {"name", name}}); }
};

} // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    const int ups = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, 100) : 1;
    const bool drawEveryFrame = argc > 4 && std::atoi(argv[4]) != 0;
    const auto folder = std::filesystem::temp_directory_path() / ("mb-autoplay-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto settings = folder / "settings-developer.json";
    std::ofstream(settings) << R"({"developer": {"autoPlay": true}})";
    mb::log::SetStderr(false);

    std::vector<std::string> args = {"--headless", "--data-dir", (folder / "data").string(), "--seed",
                                     std::to_string(seed), "--settings", settings.string(), "--platform", "editor"};
    if (drawEveryFrame) args.push_back("--draw-every-frame");
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::fprintf(stderr, "options: %s\n", error.c_str());
        return 1;
    }
    const float wantedScale = 1.0f + 10.0f * static_cast<float>(ups);
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    std::printf("conditions: %d games, seed %u, 540x960 headless unthrottled, %s, time scale %.0f (%d up-arrow "
                "press%s a game), default settings + developer.autoPlay; build %s, %ld cores, load %.2f\n",
                games, seed, drawEveryFrame ? "every frame drawn" : "frames drawn on demand", wantedScale, ups,
                ups == 1 ? "" : "es", MB_BUILD_TYPE, sysconf(_SC_NPROCESSORS_ONLN), load);

    int status = 0;
    int played = 0;
    long drops = 0;
    double gameSeconds = 0, wholeGameSeconds = 0;
    GameHash all;
    std::vector<int> scores;
    Clock::duration wall{}, startup{}, wholeWall{};
    std::vector<double> frameMs;
    long frames = 0;
    StepMeter* meterSeen = nullptr;
    {
        App app(options);
        if (!app.Init(error)) {
            std::fprintf(stderr, "init: %s\n", error.c_str());
            return 1;
        }
        HeadlessDriver driver(app);
        StepMeter meter(app.engine());
        meterSeen = &meter;
        Run run{driver, meter, {}, 0};

        const auto start = Clock::now();
        const double clockAtStart = Time::time().Seconds();
        // The rates count from the first game scene on: before it the run starts up once (the
        // boot and title scenes, and the art and sounds made at start, waited for here so that
        // no game waits for them or shares the cores with their making).
        mb::sound::Sounds();
        mb::art::Art();
        mb::art::BombArt();
        mb::art::RankingArt();
        auto firstGame = start;
        double clockAtFirstGame = clockAtStart;
        long framesAtFirstGame = 0;
        mb::engine::Ref<CS_PlayController> previous;
        for (; played < games && status == 0; ++played) {
            // A fresh game scene: its controller has made its pool and the old one is gone.
            int f = 0;
            for (; f < kMaxFramesToLoad && !(Play() && !previous && Play()->pool_Bubble.size() == 100); ++f) run.Frame();
            if (f == kMaxFramesToLoad) {
                std::fprintf(stderr, "game %d: the game scene did not load\n", played + 1);
                status = 1;
                break;
            }
            if (played == 0) {
                firstGame = Clock::now();
                clockAtFirstGame = Time::time().Seconds();
                framesAtFirstGame = run.frames;
            }
            meter.Follow();
            CS_PlayController* pc = Play();
            previous = pc;

            // The start button, pressed again while the fade from black still takes the presses.
            for (f = 0; f < kMaxFramesToLoad && !pc->CurrentBubble; ++f) {
                if (f % 10 == 0) run.Click("Click_StartButton");
                run.Frame();
            }
            if (!pc->CurrentBubble) {
                std::fprintf(stderr, "game %d: the start button dealt no piece\n", played + 1);
                status = 1;
                break;
            }
            for (int i = 0; i < 100 && Time::timeScale() < wantedScale; ++i) {
                run.Key("up");
                run.Frame();
            }
            run.Key("a");

            GameHash game;
            long gameDrops = 0;
            mb::GameTime lastDrop = pc->lastDropedTime;
            for (f = 0; f < kMaxFramesPerGame && pc->gameOverStage == CS_PlayController::kPlaying; ++f) {
                run.Frame();
                if (pc->lastDropedTime != lastDrop && !pc->list_Active_Bubbles.empty()) {
                    lastDrop = pc->lastDropedTime;
                    const CS_Bubble* dropped = pc->list_Active_Bubbles.back();
                    game.Add(static_cast<uint64_t>(dropped->myNumber));
                    game.Add(std::bit_cast<uint32_t>(dropped->gameObject()->position().x));
                    ++gameDrops;
                }
            }
            if (pc->gameOverStage == CS_PlayController::kPlaying) {
                std::fprintf(stderr, "game %d: no game over after %d frames\n", played + 1, kMaxFramesPerGame);
                status = 1;
                break;
            }
            const size_t piecesAtEnd = pc->list_Active_Bubbles.size();
            for (f = 0; f < kMaxFramesToPanel && pc->gameOverStage != CS_PlayController::kPanelShown; ++f) run.Frame();
            if (pc->gameOverStage != CS_PlayController::kPanelShown) {
                std::fprintf(stderr, "game %d: the game-over panel never showed\n", played + 1);
                status = 1;
                break;
            }
            game.Add(static_cast<uint64_t>(pc->Score));
            game.Add(piecesAtEnd);
            game.Add(static_cast<uint64_t>(gameDrops));
            all.Add(game.value);
            scores.push_back(pc->Score);
            drops += gameDrops;
            if (played + 1 < games && !run.Click("go_Button_Retry_Wide")) {
                std::fprintf(stderr, "game %d: the restart button could not be pressed\n", played + 1);
                status = 1;
                break;
            }
        }
        const auto end = Clock::now();
        // The replays are the bench's own work, not the game's: the rates leave them out.
        wall = end - firstGame - meter.spent;
        startup = firstGame - start;
        wholeWall = end - start;
        gameSeconds = Time::time().Seconds() - clockAtFirstGame;
        wholeGameSeconds = Time::time().Seconds() - clockAtStart;
        frameMs.assign(run.frameMs.begin() + framesAtFirstGame, run.frameMs.end());
        frames = run.frames - framesAtFirstGame;

        const double w = Seconds(wall);
        std::printf("games %d  drops %ld  frames %ld  in %.2f s: %.3f games/s, %.0f frames/s, %.1f game s per real s "
                    "(%.0fx real time), from the first game scene on, the bench's physics replays left out\n",
                    played, drops, frames, w, played / w, static_cast<double>(frames) / w, gameSeconds / w,
                    gameSeconds / w);
        std::printf("whole run: %.2f s = %.2f s start-up to the first game scene + %.2f s the games + %.2f s the "
                    "bench's physics replays; %.0fx real time with all of it, %.0fx with the start-up and without "
                    "the replays\n",
                    Seconds(wholeWall), Seconds(startup), w, Seconds(meter.spent), wholeGameSeconds / Seconds(wholeWall),
                    wholeGameSeconds / Seconds(wholeWall - meter.spent));
        std::string list;
        for (int s : scores) list += (list.empty() ? "" : " ") + std::to_string(s);
        std::printf("scores: %s\n", list.c_str());
        const StepMeter& m = *meterSeen;
        const StepTimes& t = m.all;
        if (t.steps > 0)
            std::printf("physics: %ld steps, %.1f us a step through the game (%.1f%% of the run) = %.1f us the "
                        "adapter's own step (%.1f us of it b2World::Step, by Box2D's profile) + %.1f us the game's "
                        "contact rules (%.1f us on each of the %ld steps that delivered contacts)\n",
                        t.steps, t.Total(), t.totalMicros / 1e4 / w, t.Own(), t.Box2d(), t.Rules(),
                        t.RulesWhenDelivering(), t.deliveringSteps);
        const StepTimes& s = m.sampled;
        if (m.bareSteps > 0 && s.steps > 0) {
            const double bare = m.bareMicros / static_cast<double>(m.bareSteps);
            const double replays = static_cast<double>(m.replays);
            std::printf("physics, %ld replays of %.0f bodies (%.0f awake) on average, %ld steps each side: %.1f us "
                        "a step through the game = %.1f us the adapter's own step + %.1f us contact rules; "
                        "b2World::Step %.1f us in the adapter, %.1f us on a bare copy\n",
                        m.replays, static_cast<double>(m.bodiesReplayed) / replays,
                        static_cast<double>(m.awakeReplayed) / replays, s.steps, s.Total(), s.Own(), s.Rules(),
                        s.Box2d(), bare);
            std::printf("physics, the adapter's own step against Box2D's on the bare copy: ratio %.2f (Box2D's "
                        "share inside the adapter against the copy: %.2f); copies made in creation order, awake "
                        "flags kept (%ld differ), sleep timers, contacts and their warm starts not copyable: the "
                        "copy's first step finds its contacts and is not timed\n",
                        s.Own() / bare, s.Box2d() / bare, m.awakeMismatches);
        }
    }
    std::sort(frameMs.begin(), frameMs.end());
    if (!frameMs.empty())
        std::printf("frame time: p50 %.3f ms, p90 %.3f ms, p99 %.3f ms, max %.3f ms\n", Percentile(frameMs, 0.50),
                    Percentile(frameMs, 0.90), Percentile(frameMs, 0.99), frameMs.back());
    std::printf("peak memory (VmHWM) %.1f MiB\n", PeakMemoryMiB());
    std::printf("games hash %016llx\n", static_cast<unsigned long long>(all.value));
    std::filesystem::remove_all(folder);
    return status;
}
