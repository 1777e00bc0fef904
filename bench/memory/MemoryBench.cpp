// Memory benchmark: the peak resident memory of a whole seeded game, headless and (with a
// display) windowed, the windowed share of the display stack's own libraries, and fifty games
// in one process (memory and frame time at games 1, 25 and 50; the single games are paced as a
// window paces them, the fifty run as fast as they can). Each figure comes from a fresh
// child process and is printed with its conditions and its ratio to the target.
//   bench_memory [games]      (default 50; run windowed figures under xvfb-run)
//   bench_memory --phases     (one headless game, the resident and peak memory after each step)
#include "bench/memory/GameRun.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr double kHeadlessTargetMib = 50, kWindowedTargetMib = 120;
constexpr double kStepSeconds = 60;   // no step of a game takes this long unless it is stuck

struct GameFigures {
    double meanFrameMs = 0;
    long rssKib = 0;
};

// One game from a fresh play screen: start, a dozen drops, the end and its panel.
bool PlayGame(bench::GameRun& run, GameFigures& figures) {
    if (!run.RunUntil([&] { return run.StartPressable(); }, kStepSeconds)) return false;
    run.PressStart();
    double spent = 0;
    long frames = 0;
    for (int drop = 0; drop < 12; ++drop) {
        if (!run.RunUntil([&] { return run.PieceHeld(); }, kStepSeconds)) return false;
        run.DropAt(static_cast<float>((drop * 5) % 11) / 10.0f);
        for (int i = 0; i < 30; ++i, ++frames) spent += run.Frame();   // half a second between drops
    }
    run.EndGame();
    if (!run.RunUntil([&] { return run.GameOverPanelShown(); }, kStepSeconds)) return false;
    // Read once the panel has been drawn a while: its art and the captured picture are in then,
    // so every game is read at the same point.
    for (int i = 0; i < 30; ++i) run.Frame();
    figures.meanFrameMs = frames ? spent * 1000.0 / static_cast<double>(frames) : 0;
    figures.rssKib = bench::ResidentKib();
    return true;
}

// Runs `body` in a child and returns what it wrote to the pipe (empty when it failed).
template <class Body> std::string InChild(Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string out = body();
        if (!out.empty() && ::write(fds[1], out.data(), out.size()) < 0) ::_exit(1);
        ::_exit(out.empty() ? 1 : 0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

std::string OneGame(bool headless) {
    bench::GameRun run(headless, kWidth, kHeight);
    std::string error;
    if (!run.Init(error)) return {};
    GameFigures figures;
    if (!PlayGame(run, figures)) return {};
    char line[128];
    std::snprintf(line, sizeof line, "%ld %ld", bench::PeakResidentKib(), bench::DisplayLibrariesKib());
    return line;
}

std::string ManyGames(int games) {
    bench::GameRun run(true, kWidth, kHeight, false);
    std::string error;
    if (!run.Init(error)) return {};
    std::string out;
    for (int game = 1; game <= games; ++game) {
        GameFigures figures;
        if (!PlayGame(run, figures)) return {};
        if (game == 1 || game == games / 2 || game == games) {
            char line[128];
            std::snprintf(line, sizeof line, "%d %ld %.3f\n", game, figures.rssKib, figures.meanFrameMs);
            out += line;
        }
        run.PressRetry();
    }
    return out;
}

// Where a game's peak comes from: one headless game, the memory after each step of it.
std::string Phases() {
    bench::GameRun run(true, kWidth, kHeight);
    std::string error;
    if (!run.Init(error)) return {};
    std::string out;
    const auto row = [&out](const std::string& step) {
        char line[128];
        std::snprintf(line, sizeof line, "  %-22s resident %6.1f MiB, peak %6.1f MiB\n", step.c_str(),
                      bench::ResidentKib() / 1024.0, bench::PeakResidentKib() / 1024.0);
        out += line;
    };
    row("set up");
    run.Frame();
    row("first frame");
    if (!run.RunUntil([&] { return run.StartPressable(); }, kStepSeconds)) return {};
    row("start pressable");
    run.PressStart();
    for (int drop = 0; drop < 12; ++drop) {
        if (!run.RunUntil([&] { return run.PieceHeld(); }, kStepSeconds)) return {};
        run.DropAt(static_cast<float>((drop * 5) % 11) / 10.0f);
        for (int i = 0; i < 30; ++i) run.Frame();
        row("drop " + std::to_string(drop + 1));
    }
    run.EndGame();
    if (!run.RunUntil([&] { return run.GameOverPanelShown(); }, kStepSeconds)) return {};
    row("game-over panel");
    return out;
}

void ReportOneGame(bool headless) {
    const char* kind = headless ? "headless" : "windowed";
    const double target = headless ? kHeadlessTargetMib : kWindowedTargetMib;
    const std::string out = InChild([headless] { return OneGame(headless); });
    long peak = 0, display = 0;
    if (std::sscanf(out.c_str(), "%ld %ld", &peak, &display) != 2) {
        std::printf("%-9s whole game: could not play\n", kind);
        return;
    }
    const double mib = peak / 1024.0;
    std::printf("%-9s whole game peak memory %.1f MiB, target %.0f MiB, ratio %.2f", kind, mib, target, mib / target);
    if (!headless)
        std::printf("; display libraries' mapped files %.1f MiB (%.0f %%)", display / 1024.0, 100.0 * display / peak);
    std::printf("  [%dx%d, default settings, seed 1, 12 drops]\n", kWidth, kHeight);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--phases") {
        std::printf("machine: %s\none headless game, step by step  [%dx%d, default settings, seed 1, 12 drops]\n",
                    bench::MachineLine().c_str(), kWidth, kHeight);
        const std::string out = InChild(Phases);
        std::printf("%s", out.empty() ? "  could not play\n" : out.c_str());
        return out.empty() ? 1 : 0;
    }
    const int games = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
    std::printf("machine: %s\n", bench::MachineLine().c_str());
    ReportOneGame(true);
    if (std::getenv("DISPLAY")) ReportOneGame(false);
    else std::printf("windowed  skipped: no DISPLAY (run under xvfb-run to measure it)\n");

    const std::string out = InChild([games] { return ManyGames(games); });
    std::vector<std::pair<long, double>> rows;
    int game = 0;
    long rss = 0;
    double frameMs = 0;
    const char* p = out.c_str();
    int used = 0;
    std::printf("%d games in one process  [headless, %dx%d, every frame drawn, unpaced 1/60 s steps, seed 1]\n", games, kWidth, kHeight);
    while (std::sscanf(p, "%d %ld %lf\n%n", &game, &rss, &frameMs, &used) == 3) {
        rows.push_back({rss, frameMs});
        std::printf("  game %2d: memory %.1f MiB, mean frame %.2f ms\n", game, rss / 1024.0, frameMs);
        p += used;
    }
    if (rows.size() < 2) {
        std::printf("  could not play them all\n");
        return 1;
    }
    std::printf("  last to first: memory ratio %.2f, frame time ratio %.2f (flat is 1.00)\n",
                static_cast<double>(rows.back().first) / static_cast<double>(rows.front().first),
                rows.back().second / rows.front().second);
    return 0;
}
