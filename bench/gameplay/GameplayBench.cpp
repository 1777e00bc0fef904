// Whole games as fast as the headless run allows: a seeded scripted player drops the held piece
// at a random x once per second of game time until the game ends, then starts the next game
// through the play screen's new-game action. Prints games and frames per second, then the cost
// of one physics step on a full board through the game (PhysicsWorld::Step with the pieces'
// contact rules) beside Box2D's own step on the same bodies, the frame rates of play and of the
// game-over chains (capture included) apart, a settled full board's frame, the local backend's
// pump with nothing waiting and with one request, and the peak memory. With a display
// (e.g. under xvfb-run) it then opens a window, fills the box and prints the frame time there,
// with the sunset look on, and on the game-over panel.
//
//   gameplay_bench [games=5] [seed=1]
#include "app/App.h"
#include "app/HeadlessDriver.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "scenes/GameUi.h"

#include <SDL.h>
#include <box2d/box2d.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

constexpr int kMaxFramesPerGame = 60 * 60 * 20;   // a game that never ends stops after 20 min of game time

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

CS_PlayController* Play() { return CS_PlayController::PlayController.get(); }

/// Runs frames until a fresh game scene's controller has made its pool.
/// `previous` is a weak handle: a new controller may sit where the old one was freed.
bool WaitForGameScene(HeadlessDriver& driver, const mb::engine::Ref<CS_PlayController>& previous, long& frames) {
    for (int i = 0; i < 600; ++i) {
        driver.RunFrames(1);
        ++frames;
        CS_PlayController* pc = Play();
        if (pc && !previous && pc->pool_Bubble.size() == 100) return true;
    }
    return false;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double MicrosPerStep(int steps, F&& step) {
    const auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) step();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / steps;
}

/// Pours rows of small pieces whose neighbours differ in level, so that few of them merge.
void FillBox(HeadlessDriver& driver) {
    for (int row = 0; row < 10; ++row) {
        for (int i = 0; i < 8; ++i) {
            const float x = -4.2f + 1.2f * static_cast<float>(i) + (row % 2 ? 0.6f : 0.0f);
            if (x > 4.5f) continue;
            json place = {{"op", "place"}, {"level", (i + row) % 3}, {"x", x}, {"y", 2.0f}};
            driver.Handle(place.dump());
        }
        driver.RunFrames(40);
    }
    driver.RunFrames(300);
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

/// The real frame time in a window with a full box: median and 99th percentile of App::Frame.
void WindowedFrameTimes(const std::filesystem::path& folder) {
    Options options;
    std::string error;
    if (!ParseOptions({"--data-dir", (folder / "windowed").string(), "--seed", "1"}, options, error)) return;
    App app(options);
    if (!app.Init(error)) {
        std::printf("windowed: cannot open a window: %s\n", error.c_str());
        return;
    }
    HeadlessDriver driver(app);
    long frames = 0;
    if (!WaitForGameScene(driver, {}, frames)) return;
    Play()->Click_StartButton();
    FillBox(driver);
    // Wall time includes waiting on the display; the main thread's own CPU time is what a
    // frame costs the game.
    auto frameTimes = [&app](const char* what) {
        std::vector<double> ms;
        std::vector<double> cpuMs;
        for (int i = 0; i < 600; ++i) {
            SDL_PumpEvents();
            const auto t0 = Clock::now();
            const double cpu0 = ThreadCpuMs();
            app.Frame(1.0 / 60.0);
            cpuMs.push_back(ThreadCpuMs() - cpu0);
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        std::sort(cpuMs.begin(), cpuMs.end());
        std::printf("windowed, %s: frame time median %.2f ms, 99th percentile %.2f ms; main-thread CPU median "
                    "%.2f ms, 99th percentile %.2f ms (target 2 ms, ratio %.2f)\n",
                    what, ms[ms.size() / 2], ms[ms.size() * 99 / 100], cpuMs[cpuMs.size() / 2],
                    cpuMs[cpuMs.size() * 99 / 100], cpuMs[cpuMs.size() * 99 / 100] / 2.0);
    };
    std::printf("windowed: %d pieces in play\n", static_cast<int>(Play()->list_Active_Bubbles.size()));
    frameTimes("full box");
    Play()->ChangeToSunset();
    driver.RunFrames(150);   // past the cross-fade: the sunset look with its blinking line
    frameTimes("full box, sunset look");
    Play()->GameOver();
    driver.RunFrames(300);   // iris, wait, placement: the panel shows
    frameTimes("game-over panel");
}

} // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u;
    const auto folder = std::filesystem::temp_directory_path() / ("mb-gameplay-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    mb::log::SetStderr(false);

    Options options;
    std::string error;
    if (!ParseOptions({"--headless", "--data-dir", folder.string(), "--seed", std::to_string(seed)},
                      options, error)) {
        std::fprintf(stderr, "options: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    {
        App app(options);
        if (!app.Init(error)) {
            std::fprintf(stderr, "init: %s\n", error.c_str());
            return 1;
        }
        HeadlessDriver driver(app);
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> anyX(-game_layout::kBoxHalfWidth, game_layout::kBoxHalfWidth);

        long frames = 0;
        long drops = 0;
        int maxOnBoard = 0;
        int played = 0;
        mb::engine::Ref<CS_PlayController> previous;
        double chainSeconds = 0;
        long chainFrames = 0;
        const auto start = Clock::now();
        for (; played < games; ++played) {
            if (!WaitForGameScene(driver, previous, frames)) {
                std::fprintf(stderr, "the game scene did not load for game %d\n", played + 1);
                status = 1;
                break;
            }
            CS_PlayController* pc = Play();
            previous = pc;
            pc->Click_StartButton();
            double lastDrop = -1;
            for (int f = 0; f < kMaxFramesPerGame && !pc->DeadBubble; ++f) {
                driver.RunFrames(1);
                ++frames;
                const double now = mb::engine::Time::time().Seconds();
                if (pc->CurrentBubble && now - lastDrop >= 1.0) {
                    pc->MoveBubbleTo(anyX(random));
                    pc->DropBubble();
                    lastDrop = now;
                    ++drops;
                }
                maxOnBoard = std::max(maxOnBoard, static_cast<int>(pc->list_Active_Bubbles.size()));
            }
            // Let the game-over chain run, then start the next game as the new-game button does.
            const auto chainStart = Clock::now();
            driver.RunFrames(240);
            chainSeconds += Seconds(chainStart);
            chainFrames += 240;
            frames += 240;
            if (played + 1 < games) Play()->RestartGame();
        }
        const double wall = Seconds(start);
        std::printf("games %d  drops %ld  frames %ld  in %.2f s: %.2f games/s, %.0f frames/s (%.0fx real time), most pieces in play %d\n",
                    played, drops, frames, wall, played / wall, frames / wall, frames / wall / 60, maxOnBoard);
        if (chainSeconds > 0 && wall > chainSeconds)
            std::printf("  of which play %ld frames at %.0f frames/s, game-over chains %ld frames at %.0f frames/s\n",
                        frames - chainFrames, (frames - chainFrames) / (wall - chainSeconds), chainFrames,
                        chainFrames / chainSeconds);

        // A full board: pieces of levels 0 to 4 poured into the box row after row, settled.
        if (CS_PlayController* pc = Play(); pc && status == 0) {
            previous = pc;
            pc->RestartGame();
            if (!WaitForGameScene(driver, previous, frames)) return 1;
            FillBox(driver);
            mb::physics::PhysicsWorld* world = mb::physics::PhysicsWorld::Current();
            b2World& raw = world->box2d();
            auto measure = [&](const char* label, bool keepAwake) {
                // Through the pieces' bodies, so that the world knows which of them are awake.
                for (CS_Bubble* piece : Play()->list_Active_Bubbles)
                    if (piece->rb) piece->rb->SetSleepingAllowed(!keepAwake);
                int bodies = 0, awake = 0;
                for (b2Body* body = raw.GetBodyList(); body; body = body->GetNext()) {
                    if (!body->IsEnabled() || body->GetType() != b2_dynamicBody) continue;
                    ++bodies;
                    awake += body->IsAwake() ? 1 : 0;
                }
                std::vector<double> game, bare;
                for (int r = 0; r < 25; ++r) {
                    game.push_back(MicrosPerStep(100, [&] { world->Step(mb::engine::Time::kFixedStep); }));
                    bare.push_back(MicrosPerStep(100, [&] {
                        raw.Step(static_cast<float>(mb::engine::Time::kFixedStep), game_layout::kVelocityIterations,
                                 game_layout::kPositionIterations);
                    }));
                }
                const double g = Median(game), b = Median(bare);
                std::printf("full board, %s: %d pieces in play (%d dynamic bodies, %d awake): one step %.1f us through the "
                            "game, %.1f us Box2D alone, ratio %.2f\n",
                            label, static_cast<int>(Play()->list_Active_Bubbles.size()), bodies, awake, g, b, g / b);
            };
            {
                std::vector<double> perFrame;
                for (int r = 0; r < 15; ++r) {
                    const auto t0 = Clock::now();
                    driver.RunFrames(40);
                    perFrame.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 40);
                }
                std::printf("full board, settled: one headless frame %.1f us (median of 15 runs of 40)\n", Median(perFrame));
            }
            measure("settled (sleeping)", false);
            measure("kept awake", true);
        }
    }
    if (status == 0) {
        // A backend of its own, so the game's requests do not mix in.
        const auto dir = folder / "pump";
        std::filesystem::create_directories(dir);
        auto backend = mb::firebase::Backend::Create(json{{"firebase", {{"mode", "local"}}}}, dir.string(), "");
        std::vector<double> idle, busy;
        for (int r = 0; r < 15; ++r) {
            idle.push_back(MicrosPerStep(2000, [&] { backend->Pump(); }));
            busy.push_back(MicrosPerStep(200, [&] {
                backend->ActivateRemoteConfigAsync();
                backend->Pump();
            }));
        }
        std::printf("local backend: pump with nothing waiting %.2f us, with one request %.1f us\n", Median(idle), Median(busy));
    }
    if (status == 0 && std::getenv("DISPLAY")) WindowedFrameTimes(folder);
    else if (status == 0) std::printf("windowed: skipped, no DISPLAY (run under xvfb-run to measure it)\n");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::filesystem::remove_all(folder);
    return status;
}
