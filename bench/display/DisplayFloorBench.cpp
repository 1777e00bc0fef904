// What a bare window costs on this display before the game does anything: a fresh child process
// starts SDL's video, opens a 540x960 window, creates the renderer the game would get (or SDL's
// software one), clears and presents once. Prints each step's time from the child's own start
// and its peak memory, medians over several runs, so the game's windowed start-up and memory
// figures can be read against the display stack's own floor.
//
//   display_floor_bench [runs=5]          (run under xvfb-run, or on a desktop)
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Floor {
    double videoMs = 0, windowMs = 0, rendererMs = 0, presentMs = 0, maxRssMiB = 0;
    char renderer[32] = {};
};

// Runs in the child: one bare window, measured from the child's start.
Floor MeasureOnce(bool software) {
    Floor f;
    const auto t0 = Clock::now();
    auto since = [&t0] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return f;
    f.videoMs = since();
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    f.windowMs = since();
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) : nullptr;
    f.rendererMs = since();
    if (renderer) {
        SDL_SetRenderDrawColor(renderer, 250, 240, 220, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) std::snprintf(f.renderer, sizeof f.renderer, "%s", info.name);
    }
    f.presentMs = since();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    f.maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return f;
}

// Each run in a fresh process, so libraries are loaded and memory counted from nothing.
bool MeasureInChild(bool software, Floor& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(stdout);   // else the child's copy of the buffer could be written twice
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        if (software) setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        const Floor f = MeasureOnce(software);
        const ssize_t written = write(fds[1], &f, sizeof f);
        _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &out, sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got == static_cast<ssize_t>(sizeof out) && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           out.renderer[0] != '\0';
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Report(bool software, int runs) {
    std::vector<double> video, window, renderer, present, rss;
    std::string name;
    for (int i = 0; i < runs; ++i) {
        Floor f;
        if (!MeasureInChild(software, f)) {
            std::printf("%s: no window on this display\n", software ? "software" : "default");
            return;
        }
        video.push_back(f.videoMs);
        window.push_back(f.windowMs);
        renderer.push_back(f.rendererMs);
        present.push_back(f.presentMs);
        rss.push_back(f.maxRssMiB);
        name = f.renderer;
    }
    std::printf("%-8s renderer \"%s\": video up %.1f ms, window %.1f ms, renderer %.1f ms, first present %.1f ms "
                "(first-frame target 150 ms, ratio %.2f); peak memory %.1f MiB (windowed target 120 MiB, ratio "
                "%.2f)  [540x960, median of %d fresh processes]\n",
                software ? "software" : "default", name.c_str(), Median(video), Median(window), Median(renderer),
                Median(present), Median(present) / 150.0, Median(rss), Median(rss) / 120.0, runs);
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("no display: run under xvfb-run or on a desktop\n");
        return 0;
    }
    Report(false, runs);
    Report(true, runs);
    return 0;
}
