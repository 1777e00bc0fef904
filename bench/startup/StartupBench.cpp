// Start-up benchmark: from process start (the fork) to the first drawn frame, to the master
// scene's first frame and to a start button a player can press (the play screen waiting, no
// loading panel, no fade over it), headless and (when a display is there) windowed, with the
// peak memory of the run. Frames are paced as the windowed loop paces them, so the design's
// waits (0.1 s boot, 1 s after the login-time read, the 1 s fade) take their real time.
// Each measurement runs in a fresh child process, so nothing is warm but the disk cache.
//   bench_startup [runs] [--trace]   (--trace: prints each run's slow frames and the game's log
//                                     lines, stamped with the time and the frame they came in)
#include "bench/memory/GameRun.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;

constexpr int kWidth = 540, kHeight = 960;
constexpr double kWaits = 0.1 + 1.0 + 1.0;
constexpr double kPressableTarget = kWaits + 0.2, kFirstFrameTarget = 0.15;

// Frames run so far in this child; the log lines come from any thread.
std::atomic<int> gFramesRun{0};

struct Times {
    double firstFrame = 0, master = 0, pressable = 0;
    long peakKib = 0;
};

std::string SceneList() {
    std::string names;
    for (int i = 0; i < mb::engine::SceneManager::sceneCount(); ++i)
        names += " " + mb::engine::SceneManager::GetSceneAt(i)->name();
    return names;
}

// The child ends with _exit (the parent's buffers and handlers are not its own), so the run is
// taken down first: that removes its data folder.
[[noreturn]] void EndChild(std::optional<bench::GameRun>& run, int code) {
    run.reset();
    ::_exit(code);
}

[[noreturn]] void Child(bool headless, int fd, Clock::time_point started) {
    std::optional<bench::GameRun> game(std::in_place, headless, kWidth, kHeight);
    bench::GameRun& run = *game;
    const bool trace = std::getenv("MB_STARTUP_TRACE") != nullptr;
    // The game's own log lines, stamped, show which step of the start-up each wait follows.
    if (trace)
        mb::log::AddSink([started](const mb::log::Line& line) {
            std::fprintf(stderr, "  %6.0f ms  frame %4d  %s\n", bench::SecondsSince(started) * 1000, gFramesRun.load(),
                         line.text.c_str());
        });
    std::string error;
    if (!run.Init(error)) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        EndChild(game, 1);
    }
    Times t;
    const double initialised = bench::SecondsSince(started);
    run.Frame();
    ++gFramesRun;
    t.firstFrame = bench::SecondsSince(started);
    if (trace)
        std::fprintf(stderr, "  set-up (window, renderer, services) done at %.0f ms, first frame drawn at %.0f ms\n",
                     initialised * 1000, t.firstFrame * 1000);
    bool ok = false;
    for (int frame = 1; frame < 100000 && bench::SecondsSince(started) < 60; ++frame) {
        auto* master = mb::engine::SceneManager::GetSceneByName("Scene_Master");
        if (t.master == 0 && master && master->isLoaded()) t.master = bench::SecondsSince(started);
        if (run.StartPressable()) {
            ok = true;
            break;
        }
        const double spent = run.Frame();
        ++gFramesRun;
        // Where the time beyond the waits goes: the frames that took more than two frames' time.
        if (trace && spent > 0.033)
            std::fprintf(stderr, "  frame %4d at %6.0f ms took %5.0f ms; scenes:%s\n", frame,
                         bench::SecondsSince(started) * 1000, spent * 1000, SceneList().c_str());
    }
    if (!ok) EndChild(game, 1);
    t.pressable = bench::SecondsSince(started);
    t.peakKib = bench::PeakResidentKib();
    char line[160];
    const int n = std::snprintf(line, sizeof line, "%f %f %f %ld\n", t.firstFrame, t.master, t.pressable, t.peakKib);
    EndChild(game, ::write(fd, line, static_cast<size_t>(n)) < 0 ? 1 : 0);
}

bool Measure(bool headless, Times& t) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stdout);   // the child must not print our buffered lines again
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Child(headless, fds[1], started);
    }
    ::close(fds[1]);
    char buffer[256] = {};
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n > 0 && std::sscanf(buffer, "%lf %lf %lf %ld", &t.firstFrame, &t.master, &t.pressable, &t.peakKib) == 4;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(const char* kind, bool headless, int runs) {
    std::vector<double> first, master, pressable;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        Times t;
        if (!Measure(headless, t)) {
            std::printf("%-9s could not start\n", kind);
            return;
        }
        first.push_back(t.firstFrame);
        master.push_back(t.master);
        pressable.push_back(t.pressable);
        peak = std::max(peak, t.peakKib);
    }
    const double f = Median(first), p = Median(pressable);
    std::printf("%-9s [%dx%d, default settings, medians of %d runs]\n", kind, kWidth, kHeight, runs);
    std::printf("  first drawn frame      %6.0f ms  target %4.0f ms  ratio %.2f\n", f * 1000, kFirstFrameTarget * 1000,
                f / kFirstFrameTarget);
    std::printf("  master scene's frame   %6.0f ms\n", Median(master) * 1000);
    std::printf("  pressable start button %6.0f ms  target %4.0f ms (waits %.1f s + 0.2 s)  ratio %.2f; "
                "beyond the waits %.0f ms (best %.0f, worst %.0f)\n",
                p * 1000, kPressableTarget * 1000, kWaits, p / kPressableTarget, (p - kWaits) * 1000,
                (*std::min_element(pressable.begin(), pressable.end()) - kWaits) * 1000,
                (*std::max_element(pressable.begin(), pressable.end()) - kWaits) * 1000);
    std::printf("  peak memory to there   %6.1f MiB\n", peak / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (argc > 2 && std::string(argv[2]) == "--trace") ::setenv("MB_STARTUP_TRACE", "1", 1);
    std::printf("machine: %s\n", bench::MachineLine().c_str());
    Report("headless", true, runs);
    if (std::getenv("DISPLAY")) Report("windowed", false, runs);
    else std::printf("windowed  skipped: no DISPLAY (run under xvfb-run to measure it)\n");
    return 0;
}
