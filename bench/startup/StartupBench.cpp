// Start-up benchmark: the time from process start to the first drawn frame of the master
// scene, headless and (when a display is there) windowed, and the peak memory of the run.
// Each measurement runs in a fresh child process (timed from the fork), so nothing is warm
// but the disk cache. The windowed figure includes the boot scene's 0.1 s wait.
//   bench_startup [runs]
#include "app/App.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One start-up in this process; writes "milliseconds peak_kib" to the pipe.
[[noreturn]] void Child(bool headless, int fd, Clock::time_point started) {
    mb::log::SetStderr(false);
    const auto folder = std::filesystem::temp_directory_path() / ("mb-bench-startup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Options options;
    options.headless = headless;
    options.dataDir = folder;
    App app(options);
    std::string error;
    if (!app.Init(error)) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        ::_exit(1);
    }
    // The frame that builds the master scene also draws it.
    auto last = Clock::now();
    for (int frame = 0; frame < 10000; ++frame) {
        const auto now = Clock::now();
        app.Frame(headless ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count());
        last = now;
        auto* master = mb::engine::SceneManager::GetSceneByName("Scene_Master");
        if (master && master->isLoaded()) break;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const std::string line = std::to_string(ms) + " " + std::to_string(usage.ru_maxrss) + "\n";
    if (::write(fd, line.data(), line.size()) < 0) ::_exit(1);
    std::filesystem::remove_all(folder);
    ::_exit(0);
}

bool Measure(bool headless, double& ms, long& peakKib) {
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
    char buffer[128] = {};
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return n > 0 && std::sscanf(buffer, "%lf %ld", &ms, &peakKib) == 2;
}

void Report(const char* kind, bool headless, int runs) {
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        double ms = 0;
        long kib = 0;
        if (!Measure(headless, ms, kib)) {
            std::printf("%-9s could not start\n", kind);
            return;
        }
        times.push_back(ms);
        peak = std::max(peak, kib);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-9s start to master scene's first frame: median %.1f ms, best %.1f ms, worst %.1f ms "
                "(%d runs); peak memory %.1f MiB\n",
                kind, times[times.size() / 2], times.front(), times.back(), runs, peak / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Report("headless", true, runs);
    if (std::getenv("DISPLAY")) Report("windowed", false, runs);
    else std::printf("windowed  skipped: no DISPLAY (run under xvfb-run to measure it)\n");
    return 0;
}
