// Load benchmark of the loopback server: many client threads sign in and run the read-then-write
// pattern of a score submission at once, through the REST client. Prints requests per second,
// latency percentiles and whether any write was lost. Loopback only; bounded rounds.
//   mb_backend_bench [clients=64] [rounds=20]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/firebase/Backend.h"
#include "platform/log/Log.h"
#include "tools/backend_server/BackendServer.h"

using namespace mb;
using Clock = std::chrono::steady_clock;

namespace {

// Drives one request to its end on the calling thread: it pumps the backend and sleeps 50
// microseconds between tries until the task completes. The 200000 tries bound the wait, so a
// request that never finishes gives up after at least 10 seconds of sleeping and returns false, as
// a faulted one does. The caller supplies the start time and its own latency list.
template <class T>
bool Await(firebase::Backend& b, const firebase::Task<T>& t, std::vector<double>* latencies, Clock::time_point start) {
    for (int i = 0; i < 200000 && !t.IsCompleted(); ++i) {
        b.Pump();
        if (!t.IsCompleted()) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Failed and timed-out requests leave a sample too, so they count in the request total and the
    // percentiles.
    latencies->push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return t.IsCompleted() && !t.IsFaulted();
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number becomes 1, not the default, since atoi gives 0 for it.
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    log::SetStderr(false);
    const auto root = std::filesystem::temp_directory_path() / ("mb-backend-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);

    backend::ServerOptions options;
    options.dataDir = (root / "server").string();
    options.remoteConfigFile = std::string(MB_SOURCE_DIR) + "/assets/backend/remote_config.json";
    // All clients share 127.0.0.1, so the per-address cap must admit every one of them.
    options.threads = 2 * clients + 8;
    // The default 64 clients get 136 server threads and a cap of 68 connections.
    options.maxConnectionsPerPeer = clients + 4;
    backend::BackendServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return 1;
    }
    auto settings = server.ClientSettings();

    std::mutex mutex;
    std::vector<double> all;
    // Sized before the threads start, so each client writes its own slot without a lock; main
    // reads them after the joins.
    std::vector<std::string> uids(clients);
    std::vector<int> lastScore(clients, -1);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    const auto begin = Clock::now();
    for (int c = 0; c < clients; ++c) {
        // The index is captured by value because the loop goes on changing it; the rest can be
        // references because main joins every thread before they go out of scope.
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            auto dir = root / ("client" + std::to_string(c));
            std::filesystem::create_directories(dir);
            auto b = firebase::Backend::Create(settings, dir.string(), options.remoteConfigFile);
            auto signIn = b->SignInAnonymouslyAsync();
            // A client that cannot sign in leaves its uid empty, which keeps it out of the
            // lost-write check, and its latency is dropped.
            if (!Await(*b, signIn, &mine, Clock::now())) return void(++failed);
            const std::string uid = signIn.Result();
            uids[c] = uid;
            auto score = b->GetReference("_Test/DB_UserScore/" + uid);
            auto info = b->GetReference("_Test/DB_RankInfo");
            auto row = b->GetReference("_Test/DB_Top10/" + uid);
            for (int r = 0; r < rounds; ++r) {
                // Client 3 in round 7 writes 3007, so up to 1000 rounds no two clients write the
                // same value.
                const int value = c * 1000 + r;
                auto t0 = Clock::now();
                // A failure is counted but does not end the round.
                if (!Await(*b, info.GetValueAsync(), &mine, t0)) ++failed;
                t0 = Clock::now();
                if (!Await(*b, score.GetValueAsync(), &mine, t0)) ++failed;
                t0 = Clock::now();
                if (!Await(*b, row.Child("Score").SetValueAsync(value), &mine, t0)) ++failed;
                t0 = Clock::now();
                if (!Await(*b, row.Child("UserName").SetValueAsync("P" + std::to_string(c)), &mine, t0)) ++failed;
                t0 = Clock::now();
                if (!Await(*b, score.Child("Score").SetValueAsync(value), &mine, t0)) ++failed;
                // Set even when a write failed, so a failure in the last round can also show up as
                // a lost write.
                lastScore[c] = value;
            }
            // Samples are merged once per client, so the lock is not taken between requests.
            std::lock_guard lock(mutex);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();

    auto tree = server.Core().Dump();
    int lost = 0;
    for (int c = 0; c < clients; ++c) {
        if (uids[c].empty()) continue;
        const auto& s = tree["_Test"]["DB_UserScore"][uids[c]]["Score"];
        const auto& r = tree["_Test"]["DB_Top10"][uids[c]]["Score"];
        // Only the last round's value is compared, and a client counts once even if both places
        // differ.
        if (s != lastScore[c] || r != lastScore[c]) ++lost;
    }
    server.Stop();
    std::sort(all.begin(), all.end());
    // Needs the sorted list: with 6464 samples p99 reads index 6399, and the clamp keeps p = 1
    // inside.
    auto pct = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * all.size()))]; };
    std::printf("clients %d, rounds %d, requests %zu in %.2f s: %.0f requests/s\n", clients, rounds, all.size(), seconds,
                all.size() / seconds);
    std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", pct(0.5), pct(0.9), pct(0.99),
                all.empty() ? 0.0 : all.back());
    std::printf("failed requests %d, clients with a lost write %d\n", failed.load(), lost);
    // With an error code, a failed cleanup neither throws nor changes the exit status.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return failed == 0 && lost == 0 ? 0 : 1;
}
