// Many clients at once against the loopback server: each signs in, reads its node and writes
// its score and a ranking row, all through the REST client; nothing may be lost.
#include <gtest/gtest.h>

#include "tests/firebase/BackendRig.h"

namespace mb::firebase::testing {
namespace {

TEST(Concurrency, ManyClientsWritingAtOnceLoseNothing) {
    TempDir dir;
    auto server = StartServer(dir.Sub("server"));
    constexpr int kClients = 24;
    std::vector<std::thread> threads;
    std::vector<std::string> uids(kClients);
    std::atomic<int> failures{0};
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            auto b = Backend::Create(RestSettingsFor(*server), dir.Sub("c" + std::to_string(i)), RemoteConfigFile());
            uids[i] = SignIn(*b);
            if (uids[i].empty()) return void(++failures);
            auto mine = b->GetReference("_Test/DB_UserScore/" + uids[i]);
            auto read = mine.GetValueAsync();
            if (!WaitFor(*b, read) || read.IsFaulted()) return void(++failures);
            mine.Child("Score").SetValueAsync(100 + i);  // not awaited: ordered before the next ones
            b->GetReference("_Test/DB_Top10/" + uids[i] + "/Score").SetValueAsync(100 + i);
            auto name = b->GetReference("_Test/DB_Top10/" + uids[i] + "/UserName").SetValueAsync("P" + std::to_string(i));
            if (!WaitFor(*b, name) || name.IsFaulted()) ++failures;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    auto tree = server->Core().Dump();
    for (int i = 0; i < kClients; ++i) {
        ASSERT_FALSE(uids[i].empty());
        EXPECT_EQ(tree["_Test"]["DB_UserScore"][uids[i]]["Score"], 100 + i);
        EXPECT_EQ(tree["_Test"]["DB_Top10"][uids[i]], nlohmann::json({{"Score", 100 + i}, {"UserName", "P" + std::to_string(i)}}));
    }
}

} // namespace
} // namespace mb::firebase::testing
