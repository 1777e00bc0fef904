// Season benchmark: many players at once, each a real headless game with its own data folder
// (so its own anonymous account), play whole games against one in-process loopback server and
// submit every score through the game-over chain. Each player drops pairs of equal pieces that
// merge; then all end their game at the same moment, so that their read-merge-write rounds on the
// top 10 overlap; each waits for its game-over panel and retries. Prints submissions per second,
// the time from the game-over command to the panel in wall milliseconds and in frames, and then
// compares the server's weekly top 10, its summary values and every season best with what the
// players scored. Differences are results, not failures: the exit code is non-zero only when
// the harness itself could not do its work.
// By default each game runs its frames as fast as it can (a stress: idle games spin while they
// wait for answers); a fourth argument paces every game at that many frames per second of wall
// time, as devices would show them.
//   mb_season_bench [players=50] [games=4] [seed=1] [fps=0]
#include "bench/season/GameProcess.h"
#include "platform/log/Log.h"
#include "tools/backend_server/BackendServer.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using season::GameProcess;
using season::HarnessError;

namespace {

// Bounds of every wait: a step that takes longer fails the player rather than hanging the run.
// Steps that wait for the network are bounded in wall time: an unpaced game idling on an answer
// runs many thousands of frames a second.
constexpr std::chrono::milliseconds kAnswerTimeout = 30s;
constexpr auto kStepTimeout = 180s;
constexpr int kMaxStepFrames = 10'000'000;
constexpr int kScoreFailRetries = 3;

// Ranking nodes of the development tree (the games run with isRealBuild off).
constexpr const char* kRankingRoot = "_Season2";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A field of an object, or null: the state's sections come and go with the scenes.
const json& At(const json& object, const char* key) {
    static const json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

bool Has(const json& list, const std::string& name) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(), [&](const json& v) { return v == name; });
}

std::string Stage(const json& state) {
    const json& stage = At(At(state, "gameOver"), "stage");
    return stage.is_string() ? stage.get<std::string>() : "";
}

int IntOf(const json& value, int fallback = -1) {
    return value.is_number_integer() ? value.get<int>() : fallback;
}

struct Player {
    int index = 0;
    unsigned seed = 0;
    std::filesystem::path dir;
    GameProcess game;
    std::vector<int> scores;          // final score of each submitted game
    std::vector<double> latencyMs;    // game-over command to the panel
    std::vector<double> latencyFrames;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
    int scoreFails = 0;               // "ScoreFail" popups met (each one pressed to retry)
    long frame = 0;                   // the game's frame count as last seen
    long startupFrames = 0;           // frames until the first play screen waited for its start
    double startupMs = 0;
    Clock::time_point spawned;
    std::string uid;
    std::string error;                // set when the harness could not finish this player

    int Best() const { return scores.empty() ? -1 : *std::max_element(scores.begin(), scores.end()); }
};

/// The driving of one game process through its whole run.
class Driver {
public:
    Driver(Player& p, int games, int fps, std::barrier<>& together)
        : p_(p), games_(games), fps_(fps), together_(together), random_(p.seed) {}

    void Run() {
        WaitForGameScene("start-up");
        p_.startupFrames = p_.frame;
        p_.startupMs = Ms(Clock::now() - p_.spawned);
        for (int g = 0; g < games_; ++g) {
            const std::string game = "game " + std::to_string(g + 1);
            StartGame(game);
            PlayPairs(game);
            // Every player ends this game at the same moment, so the submissions overlap.
            together_.arrive_and_wait();
            Submit(game);
            if (g + 1 < games_) {
                p_.game.Must({{"op", "click"}, {"name", "go_Button_Retry_Wide"}}, kAnswerTimeout, game + " retry");
                WaitForGameScene(game + " retry");
            }
        }
    }

private:
    json State(const std::string& step) {
        json s = p_.game.Must({{"op", "state"}}, kAnswerTimeout, step);
        const json& frame = At(s, "frame");
        if (frame.is_number_integer()) p_.frame = frame.get<long>();
        return s;
    }
    /// Runs n frames; when paced, then waits until they are due, as a device's display would.
    void Frames(int n, const std::string& step, std::chrono::milliseconds timeout = kAnswerTimeout) {
        p_.game.Must({{"op", "frames"}, {"n", n}}, timeout, step);
        if (fps_ <= 0) return;
        const auto now = Clock::now();
        // A game that fell behind starts afresh from now instead of racing to catch up.
        if (due_ < now - 100ms) due_ = now;
        due_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(n / static_cast<double>(fps_)));
        std::this_thread::sleep_until(due_);
    }

    /// A popup at start-up or before a game means the run cannot go on as a player would.
    void RefuseErrorPopup(const json& s, const std::string& step) {
        const json& popup = At(s, "errorPopup");
        if (popup.is_string()) throw HarnessError(step + ": error popup " + popup.get<std::string>());
    }

    /// Runs frames until a fresh play screen waits for its start button, the loading cover gone.
    void WaitForGameScene(const std::string& step) {
        const auto deadline = Clock::now() + kStepTimeout;
        for (int frames = 0; frames < kMaxStepFrames && Clock::now() < deadline; frames += 5) {
            // A game's first frames draw its art; with many games starting at once on few cores
            // they may take longer than any other answer, so they may use the whole step.
            Frames(5, step, std::max(kAnswerTimeout, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())));
            const json s = State(step);
            RefuseErrorPopup(s, step);
            const json& objects = At(s, "objects");
            if (Stage(s) == "playing" && At(At(s, "panels"), "gameOver") == false && Has(objects, "Click_StartButton") &&
                !Has(objects, "panel_Loading") && IntOf(At(s, "Score")) == 0)
                return;
        }
        throw HarnessError(step + ": the game scene never waited for its start");
    }

    void StartGame(const std::string& step) {
        p_.game.Must({{"op", "click"}, {"name", "Click_StartButton"}}, kAnswerTimeout, step + " start");
        for (int i = 0; i < 300; ++i) {
            Frames(1, step);
            const json s = State(step);
            if (At(s, "gameOn") == true && !At(s, "held").is_null()) return;
        }
        throw HarnessError(step + ": the game never dealt its first piece");
    }

    /// Drops pairs of equal pieces side by side, moving toward each other, so each pair merges:
    /// how many and which levels come from the player's seed, so the scores differ.
    void PlayPairs(const std::string& step) {
        const int pairs = std::uniform_int_distribution<int>(2, 9)(random_);
        std::uniform_int_distribution<int> level(0, 5);
        for (int k = 0; k < pairs; ++k) {
            const int l = level(random_);
            const double x = -3.0 + 2.0 * (k % 4);
            // A refused place (a full pool) only makes this game's score smaller.
            p_.game.Send({{"op", "place"}, {"level", l}, {"x", x - 1.0}, {"y", 1.0}, {"vx", 3.0}}, kAnswerTimeout, step);
            p_.game.Send({{"op", "place"}, {"level", l}, {"x", x + 1.0}, {"y", 1.0}, {"vx", -3.0}}, kAnswerTimeout, step);
            Frames(40, step);
        }
    }

    /// Ends the game and runs it to the game-over panel, one frame at a time.
    void Submit(const std::string& step) {
        State(step);
        const long startFrame = p_.frame;
        const auto start = Clock::now();
        p_.game.Must({{"op", "gameOver"}}, kAnswerTimeout, step + " game over");
        int retries = 0;
        for (int frames = 0; frames < kMaxStepFrames && Clock::now() < start + kStepTimeout; ++frames) {
            Frames(1, step);
            const json s = State(step);
            if (At(s, "errorPopup") == "ScoreFail") {
                // The popup's button runs the submission again, as a player would press it.
                ++p_.scoreFails;
                if (++retries > kScoreFailRetries) throw HarnessError(step + ": \"ScoreFail\" after every retry");
                p_.game.Must({{"op", "click"}, {"name", "Click_Button_OK"}}, kAnswerTimeout, step + " popup");
                continue;
            }
            RefuseErrorPopup(s, step);
            if (Stage(s) == "panelShown") {
                const auto end = Clock::now();
                p_.latencyMs.push_back(Ms(end - start));
                p_.latencyFrames.push_back(static_cast<double>(p_.frame - startFrame));
                p_.spans.emplace_back(start, end);
                p_.scores.push_back(IntOf(At(s, "Score"), 0));
                return;
            }
        }
        throw HarnessError(step + ": the game-over panel never showed");
    }

    Player& p_;
    int games_;
    int fps_;
    std::barrier<>& together_;
    Clock::time_point due_{};
    std::mt19937 random_;
};

template <class T>
T Percentile(std::vector<T> v, double p) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void PrintPercentiles(const char* what, const std::vector<double>& v, int decimals) {
    std::printf("%s: p50 %.*f  p90 %.*f  p99 %.*f  max %.*f\n", what, decimals, Percentile(v, 0.5), decimals,
                Percentile(v, 0.9), decimals, Percentile(v, 0.99), decimals, Percentile(v, 1.0));
}

std::string ReadUid(const std::filesystem::path& dir) {
    std::ifstream in(dir / "firebase_account.json");
    const json account = json::parse(in, nullptr, false);
    return account.is_object() && account["userId"].is_string() ? account["userId"].get<std::string>() : "";
}

/// A stored integer value: -1 when absent, -2 when not an integer.
long long Stored(const json& node, const char* key) {
    if (!node.is_object() || !node.contains(key)) return -1;
    const json& v = node[key];
    return v.is_number_integer() ? v.get<long long>() : -2;
}

/// Compares the server's ranking with the players' season bests and prints what differs.
void CompareTree(const json& tree, const std::vector<std::unique_ptr<Player>>& players) {
    const json empty = json::object();
    const json& root = tree.contains(kRankingRoot) && tree[kRankingRoot].is_object() ? tree[kRankingRoot] : empty;
    const json& top = root.contains("DB_Top10") && root["DB_Top10"].is_object() ? root["DB_Top10"] : empty;
    const json& info = root.contains("DB_RankInfo") && root["DB_RankInfo"].is_object() ? root["DB_RankInfo"] : empty;
    const json& userScores =
        root.contains("DB_UserScore") && root["DB_UserScore"].is_object() ? root["DB_UserScore"] : empty;

    std::map<std::string, int> best;   // uid → season best, for players who submitted
    int noAccount = 0;
    for (auto& p : players) {
        if (p->Best() < 0) continue;
        if (p->uid.empty()) ++noAccount;
        else best[p->uid] = p->Best();
    }
    if (noAccount) std::printf("players who submitted without an account (no user id kept): %d\n", noAccount);

    // A score of 0 never beats the 10th score (0 while the ten are not full), so it never enters.
    std::vector<int> ranked;
    for (auto& [uid, score] : best)
        if (score > 0) ranked.push_back(score);
    std::sort(ranked.rbegin(), ranked.rend());
    const size_t shown = std::min<size_t>(10, ranked.size());
    const int cut = shown ? ranked[shown - 1] : 0;
    // Equal scores keep no order, so of the players tied at the cut any may hold the last places.
    const auto above = static_cast<size_t>(std::count_if(ranked.begin(), ranked.end(), [&](int s) { return s > cut; }));
    const size_t tiedPlaces = shown - above;

    int missing = 0, extra = 0, wrong = 0, tiedHeld = 0;
    std::vector<std::string> notes;
    for (auto& [key, row] : top.items()) {
        auto it = best.find(key);
        const long long score = Stored(row, "Score");
        if (it == best.end() || it->second < cut || it->second == 0) {
            ++extra;
            notes.push_back("extra row " + key + " score " + std::to_string(score));
            continue;
        }
        if (it->second == cut) ++tiedHeld;
        if (score != it->second) {
            ++wrong;
            notes.push_back("row " + key + " holds " + std::to_string(score) + ", best " + std::to_string(it->second));
        }
        if (!row.is_object() || !row.contains("UserName") || !row["UserName"].is_string()) {
            notes.push_back("row " + key + " has no UserName");
        }
    }
    for (auto& [uid, score] : best) {
        if (score > cut && !top.contains(uid)) {
            ++missing;
            notes.push_back("missing " + uid + " best " + std::to_string(score));
        }
    }
    if (tiedHeld < static_cast<int>(tiedPlaces)) {
        missing += static_cast<int>(tiedPlaces) - tiedHeld;
        notes.push_back(std::to_string(tiedPlaces - tiedHeld) + " of the places for the score " + std::to_string(cut) +
                        " empty");
    } else if (tiedHeld > static_cast<int>(tiedPlaces)) {
        extra += tiedHeld - static_cast<int>(tiedPlaces);
        notes.push_back(std::to_string(tiedHeld - tiedPlaces) + " rows too many with the score " + std::to_string(cut));
    }

    std::printf("DB_Top10: %zu rows, expected %zu; missing %d, extra %d, wrong score %d\n", top.size(), shown,
                missing, extra, wrong);
    for (size_t i = 0; i < notes.size() && i < 20; ++i) std::printf("  %s\n", notes[i].c_str());
    if (notes.size() > 20) std::printf("  ... %zu more\n", notes.size() - 20);

    auto summary = [&](const char* key, long long expected) {
        const long long got = Stored(info, key);
        std::string shownValue = got == -1 ? "absent" : got == -2 ? "not an integer" : std::to_string(got);
        std::string wanted = expected < 0 ? "absent" : std::to_string(expected);
        std::printf("%s %s, expected %s: %s\n", key, shownValue.c_str(), wanted.c_str(),
                    got == expected ? "same" : "DIFFERS");
    };
    summary("Top1Score", ranked.empty() ? -1 : ranked.front());
    // Written only once the list holds ten rows.
    summary("Rank10Score", ranked.size() >= 10 ? ranked[9] : -1);
    const long long count = Stored(info, "ScoreCount");
    std::printf("ScoreCount %lld, players who submitted %zu\n", count, best.size());

    int same = 0, differs = 0, absent = 0;
    std::vector<std::string> scoreNotes;
    for (auto& [uid, score] : best) {
        const long long got = userScores.contains(uid) ? Stored(userScores[uid], "Score") : -1;
        if (got == score) ++same;
        else if (got == -1) ++absent, scoreNotes.push_back("no season best for " + uid);
        else ++differs, scoreNotes.push_back(uid + " stored " + std::to_string(got) + ", best " + std::to_string(score));
    }
    std::printf("DB_UserScore: %d of %zu equal to the player's best; differ %d, absent %d\n", same, best.size(),
                differs, absent);
    for (size_t i = 0; i < scoreNotes.size() && i < 10; ++i) std::printf("  %s\n", scoreNotes[i].c_str());
}

} // namespace

int main(int argc, char** argv) {
    const int players = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 1000) : 50;
    const int games = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 1000) : 4;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1u;
    const int fps = argc > 4 ? std::clamp(std::atoi(argv[4]), 0, 1000) : 0;
    ::signal(SIGPIPE, SIG_IGN);   // a game that died must be an error of its step, not our end
    mb::log::SetStderr(false);

    const auto root = std::filesystem::temp_directory_path() / ("mb-season-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);

    mb::backend::ServerOptions options;
    options.dataDir = (root / "server").string();
    options.remoteConfigFile = std::string(MB_SOURCE_DIR) + "/assets/backend/remote_config.json";
    // Every game shares 127.0.0.1; leave each room for a second connection besides its kept one.
    options.maxConnectionsPerPeer = 2 * players + 8;
    options.threads = 2 * options.maxConnectionsPerPeer;
    mb::backend::BackendServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }
    json settings = server.ClientSettings();
    // The loopback server is reachable even on a machine with no other network.
    settings["network"] = {{"forceReachable", true}};
    const auto settingsFile = root / "settings.json";
    std::ofstream(settingsFile) << settings.dump(2) << "\n";

    std::printf("conditions: players %d, games %d, seed %u, %s, %u cores, server threads %d (per peer %d), game %s\n",
                players, games, seed, fps ? (std::to_string(fps) + " frames/s per game").c_str() : "frames unpaced",
                std::thread::hardware_concurrency(), options.threads,
                options.maxConnectionsPerPeer, MB_GAME_BINARY);
    std::fflush(stdout);

    const auto begin = Clock::now();
    std::vector<std::unique_ptr<Player>> all;
    for (int i = 0; i < players; ++i) {
        auto p = std::make_unique<Player>();
        p->index = i;
        p->seed = seed + static_cast<unsigned>(i);
        p->dir = root / ("player" + std::to_string(i));
        std::filesystem::create_directories(p->dir);
        const std::vector<std::string> args = {"--headless",          "--data-dir", p->dir.string(),
                                               "--seed",              std::to_string(p->seed),
                                               "--size",              "540x960",
                                               "--settings",          settingsFile.string(),
                                               "--switch",            "isRealBuild=false"};
        p->spawned = Clock::now();
        if (!p->game.Spawn(MB_GAME_BINARY, args, p->dir / "stderr.log", &p->error)) p->error = "spawn: " + p->error;
        all.push_back(std::move(p));
    }

    std::vector<std::thread> threads;
    const auto running = std::count_if(all.begin(), all.end(), [](auto& p) { return p->error.empty(); });
    std::barrier<> together(running);
    for (auto& p : all) {
        if (!p->error.empty()) continue;
        threads.emplace_back([&p, games, fps, &together] {
            try {
                Driver(*p, games, fps, together).Run();
            } catch (const HarnessError& e) {
                p->error = e.what();
                together.arrive_and_drop();   // the others no longer wait for this player
            } catch (const std::exception& e) {
                p->error = std::string("unexpected: ") + e.what();
                together.arrive_and_drop();
            }
            p->uid = ReadUid(p->dir);
            p->game.Quit();
        });
    }
    for (auto& t : threads) t.join();
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();

    // Rates over the span in which submissions ran, start-up excluded.
    std::vector<double> ms;
    std::vector<double> frames, startupFrames, startupMs;
    long totalFrames = 0;
    int submitted = 0, scoreFails = 0, failedPlayers = 0;
    Clock::time_point first = Clock::time_point::max(), last = Clock::time_point::min();
    for (auto& p : all) {
        ms.insert(ms.end(), p->latencyMs.begin(), p->latencyMs.end());
        frames.insert(frames.end(), p->latencyFrames.begin(), p->latencyFrames.end());
        for (auto& [s, e] : p->spans) first = std::min(first, s), last = std::max(last, e);
        submitted += static_cast<int>(p->scores.size());
        scoreFails += p->scoreFails;
        totalFrames += p->frame;
        if (p->startupFrames > 0) {
            startupFrames.push_back(static_cast<double>(p->startupFrames));
            startupMs.push_back(p->startupMs);
        }
        if (!p->error.empty()) {
            ++failedPlayers;
            std::printf("player %d (seed %u): %s\n", p->index, p->seed, p->error.c_str());
        }
    }
    const double span = submitted ? std::chrono::duration<double>(last - first).count() : 0.0;
    std::printf("players %d (harness failures %d), games %d of %d, frames %ld over all games, wall %.2f s\n", players,
                failedPlayers, submitted, players * games, totalFrames, wall);
    std::printf("submissions %d in %.2f s (first game over to last panel): %.1f submissions/s\n", submitted, span,
                span > 0 ? submitted / span : 0.0);
    PrintPercentiles("start to the first play screen, wall ms", startupMs, 1);
    PrintPercentiles("start to the first play screen, frames", startupFrames, 0);
    PrintPercentiles("game over to panel, wall ms", ms, 1);
    PrintPercentiles("game over to panel, frames", frames, 0);
    std::vector<double> scores;
    for (auto& p : all) scores.insert(scores.end(), p->scores.begin(), p->scores.end());
    PrintPercentiles("scores of the games", scores, 0);
    std::printf("\"ScoreFail\" popups %d, server requests %llu\n", scoreFails,
                static_cast<unsigned long long>(server.RequestCount()));

    CompareTree(server.Core().Dump(), all);
    server.Stop();
    if (failedPlayers == 0) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    } else {
        std::printf("the players' folders (logs in mergebox.log, stderr.log) are kept in %s\n", root.c_str());
    }
    return failedPlayers == 0 ? 0 : 1;
}
