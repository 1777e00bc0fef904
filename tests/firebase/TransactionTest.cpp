// Compare-and-set writes on both backends: the ranking's raise-if-lower and remove-if-unchanged,
// another player's write landing between our read and write, retries running out, failures, the
// order against the requests around a transaction, the REST protocol's headers and a race of
// two REST clients over one counter.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "tests/firebase/BackendRig.h"
#include "tests/firebase/FakeServer.h"

namespace mb::firebase::testing {
namespace {

using nlohmann::json;

constexpr const char* kTop1 = "_Test/DB_RankInfo/Top1Score";
constexpr const char* kRow = "_Test/DB_Top10/rowA";

// Writes `n` unless the stored value is already as high.
TransactionUpdate RaiseTo(int n) {
    return [n](const json& current) -> std::optional<json> {
        if (current.is_number_integer() && current.get<int64_t>() >= n) return std::nullopt;
        return json(n);
    };
}

enum class Kind { Local, Rest };

// Two players on one store: local backends sharing a data folder, or REST clients of one loopback server.
class Transaction : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Rest) server_ = StartServer(dir_.Sub("server"));
        me_ = Make("me");
        other_ = Make("other");
        ASSERT_NE(SignIn(*me_), "");
        ASSERT_NE(SignIn(*other_), "");
    }
    std::unique_ptr<Backend> Make(const std::string& name) {
        if (GetParam() == Kind::Rest) return Backend::Create(RestSettingsFor(*server_), dir_.Sub(name), RemoteConfigFile());
        return Backend::Create({{"firebase", {{"mode", "local"}}}}, dir_.Sub("shared"), RemoteConfigFile());
    }
    // The other player writes and waits; also called from inside our update, on our worker.
    void OtherWrites(const std::string& path, const json& value) {
        auto write = other_->GetReference(path).SetValueAsync(value);
        ASSERT_TRUE(WaitFor(*other_, write));
        ASSERT_FALSE(write.IsFaulted()) << write.Error();
    }
    json Stored(const std::string& path) {
        auto read = other_->GetReference(path).GetValueAsync();
        EXPECT_TRUE(WaitFor(*other_, read));
        EXPECT_FALSE(read.IsFaulted()) << read.Error();
        return read.Result().Value();
    }
    // Runs a transaction of ours and waits for it.
    Task<bool> Run(const DatabaseReference& ref, TransactionUpdate update, int attempts = 5) {
        auto task = ref.RunTransactionAsync(std::move(update), attempts);
        EXPECT_FALSE(task.IsCompleted());  // never inside the call
        EXPECT_TRUE(WaitFor(*me_, task));
        return task;
    }

    TempDir dir_;
    std::unique_ptr<backend::BackendServer> server_;
    std::unique_ptr<Backend> me_, other_;
    const std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_P(Transaction, Top1ScoreIsRaisedOnlyOverALowerValue) {
    struct Case {
        const char* name;
        json stored;  // null: absent
        bool written;
        int after;
    };
    const Case cases[] = {
        {"absent", nullptr, true, 10},
        {"lower", 5, true, 10},
        {"equal", 10, false, 10},
        {"higher", 20, false, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OtherWrites(kTop1, c.stored);
        json seen = "not called";
        bool onWorker = false;
        auto raise = RaiseTo(10);
        auto task = Run(me_->GetReference(kTop1), [&](const json& current) {
            seen = current;
            onWorker = detail::OnWorkerThread() && std::this_thread::get_id() != mainThread_;
            return raise(current);
        });
        ASSERT_FALSE(task.IsFaulted()) << task.Error();
        EXPECT_EQ(task.Result(), c.written);
        EXPECT_EQ(seen, c.stored);
        EXPECT_TRUE(onWorker);
        EXPECT_EQ(Stored(kTop1), c.after);
    }
}

TEST_P(Transaction, TrimRemovesARowOnlyWhileItIsAsRead) {
    const json asRead = {{"Score", 50}, {"UserName", "Ann"}};
    auto removeIfUnchanged = [&asRead](const json& current) -> std::optional<json> {
        if (current != asRead) return std::nullopt;
        return json(nullptr);
    };

    OtherWrites(kRow, asRead);
    auto untouched = Run(me_->GetReference(kRow), removeIfUnchanged);
    ASSERT_FALSE(untouched.IsFaulted()) << untouched.Error();
    EXPECT_TRUE(untouched.Result());
    EXPECT_TRUE(Stored(kRow).is_null());

    // The row's player improves between our read and our removal: the removal must not land.
    OtherWrites(kRow, asRead);
    int calls = 0;
    auto improved = Run(me_->GetReference(kRow), [&](const json& current) {
        if (++calls == 1) OtherWrites(std::string(kRow) + "/Score", 70);
        return removeIfUnchanged(current);
    });
    ASSERT_FALSE(improved.IsFaulted()) << improved.Error();
    EXPECT_FALSE(improved.Result());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Stored(kRow), json({{"Score", 70}, {"UserName", "Ann"}}));
}

TEST_P(Transaction, EveryAttemptOvertakenEndsFalseAfterTheGivenAttempts) {
    OtherWrites(kTop1, 1);
    int calls = 0;
    auto task = Run(
        me_->GetReference(kTop1),
        [&](const json& current) -> std::optional<json> {
            OtherWrites(kTop1, 100 + ++calls);
            return json(current.get<int>() + 1);
        },
        3);
    ASSERT_FALSE(task.IsFaulted()) << task.Error();
    EXPECT_FALSE(task.Result());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Stored(kTop1), 103);
}

TEST_P(Transaction, FailedRequestsAndRefusedValuesFaultAndWriteNothing) {
    struct Case {
        const char* name;
        std::string path;
        std::string key;  // a single key below `path`, never split
        TransactionUpdate update;
        bool callsUpdate;
    };
    const Case cases[] = {
        {"rules refuse the write", "_Test/DB_RankInfo/ScoreCount", "", RaiseTo(5), true},
        {"key refused in the value", kTop1, "", [](const json&) { return json({{"a.b", 1}}); }, true},
        {"text not UTF-8", kTop1, "", [](const json&) { return json("\xFF"); }, true},
        {"update throws", kTop1, "",
         [](const json&) -> std::optional<json> { throw std::runtime_error("no ranking"); }, true},
        {"key refused in the path", "_Test/DB_Top10", "a.b", RaiseTo(5), false},
    };
    OtherWrites(kTop1, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool called = false;
        auto ref = c.key.empty() ? me_->GetReference(c.path) : me_->GetReference(c.path).ChildKey(c.key);
        auto task = Run(ref, [&](const json& current) {
            called = true;
            return c.update(current);
        });
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_NE(task.Error(), "");
        EXPECT_EQ(called, c.callsUpdate);
        EXPECT_EQ(Stored(kTop1), 3);
        EXPECT_TRUE(Stored("_Test/DB_RankInfo/ScoreCount").is_null());
    }
}

TEST_P(Transaction, KeepsItsPlaceAmongTheRequestsAroundIt) {
    auto ref = me_->GetReference(kTop1);
    ref.SetValueAsync(1);
    json seen;
    auto txn = ref.RunTransactionAsync([&](const json& current) -> std::optional<json> {
        seen = current;
        // A write that overtook the transaction would land during this pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return json(current.is_number_integer() ? current.get<int>() + 10 : -1);
    });
    auto after = ref.SetValueAsync(3);
    auto read = ref.GetValueAsync();
    EXPECT_FALSE(txn.IsCompleted());
    if (GetParam() == Kind::Local) {
        me_->Pump();  // one frame for all of them
        EXPECT_TRUE(txn.IsCompleted() && after.IsCompleted() && read.IsCompleted());
    }
    ASSERT_TRUE(WaitFor(*me_, read) && WaitFor(*me_, txn));
    ASSERT_FALSE(txn.IsFaulted()) << txn.Error();
    EXPECT_TRUE(txn.Result());
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(read.Result().Value(), 3);
    EXPECT_EQ(Stored(kTop1), 3);
}

TEST_P(Transaction, UnreachableBackendFaultsWithoutCallingTheUpdate) {
    bool called = false;
    auto update = [&](const json&) -> std::optional<json> {
        called = true;
        return json(1);
    };
    if (GetParam() == Kind::Local) {
        me_->Hooks()->SetOffline(true);
    } else {
        server_->Stop();
    }
    auto task = Run(me_->GetReference(kTop1), update);
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_FALSE(called);
    EXPECT_FALSE(me_->IsReachable());
}

INSTANTIATE_TEST_SUITE_P(Backends, Transaction, ::testing::Values(Kind::Local, Kind::Rest),
                         [](const ::testing::TestParamInfo<Kind>& param) {
                             return param.param == Kind::Local ? "Local" : "Rest";
                         });

TEST(LocalTransaction, TestHooksTreatItAsOneRequest) {
    TempDir dir;
    auto b = Backend::Create({{"firebase", {{"mode", "local"}}}}, dir.Path(), RemoteConfigFile());
    ASSERT_NE(SignIn(*b), "");
    auto ref = b->GetReference(kTop1);
    TestHooks& hooks = *b->Hooks();

    hooks.ClearRequests();
    hooks.FailNext("_Test/DB_RankInfo/*", 1);
    auto failed = ref.RunTransactionAsync(RaiseTo(4));
    auto next = ref.RunTransactionAsync(RaiseTo(5));  // the rule was used up by the first
    b->Pump();
    EXPECT_TRUE(failed.IsFaulted());
    ASSERT_FALSE(next.IsFaulted()) << next.Error();
    EXPECT_TRUE(next.Result());
    EXPECT_EQ(hooks.Requests(), std::vector<std::string>({"TXN " + std::string(kTop1), "TXN " + std::string(kTop1)}));

    hooks.DelayAnswers(1);
    auto held = ref.RunTransactionAsync(RaiseTo(6));
    hooks.DelayAnswers(0);
    b->Pump();
    EXPECT_FALSE(held.IsCompleted());
    EXPECT_EQ(hooks.DumpTree()["_Test"]["DB_RankInfo"]["Top1Score"], 6);  // written, only the answer waits
    b->Pump();
    ASSERT_TRUE(held.IsCompleted());
    EXPECT_TRUE(held.Result());
}

// A database that answers as the service does, where another writer can be made to land just
// before our conditional write; it logs every request's method with its ETag header.
class ScriptedNode {
public:
    explicit ScriptedNode(FakeServer& fake) {
        fake.Http().Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            log_.push_back("GET " + req.get_header_value("X-Firebase-ETag"));
            if (req.get_header_value("X-Firebase-ETag") == "true") res.set_header("ETag", Etag());
            res.set_content(value_.dump(), "application/json");
        });
        auto write = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            log_.push_back(req.method + " " + req.get_header_value("if-match"));
            if (overtakes_ > 0) {
                --overtakes_;
                value_ = value_.is_number() ? value_.get<int>() + 2 : 0;
                ++version_;
            }
            if (req.get_header_value("if-match") != Etag()) {
                res.status = 412;
                if (etagOn412_) {
                    res.set_header("ETag", Etag());
                    res.set_content(value_.dump(), "application/json");
                }
                return;
            }
            value_ = req.method == "DELETE" ? json() : json::parse(req.body);
            ++version_;
            res.set_content(value_.dump(), "application/json");
        };
        fake.Http().Put(R"(.*)", write);
        fake.Http().Delete(R"(.*)", write);
    }
    // The next `count` writes find that someone else wrote first.
    void Overtake(int count, bool etagOn412) {
        std::lock_guard lock(mutex_);
        overtakes_ = count;
        etagOn412_ = etagOn412;
    }
    std::vector<std::string> TakeLog() {
        std::lock_guard lock(mutex_);
        return std::exchange(log_, {});
    }
    json Value() {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    std::string Etag() const { return "e" + std::to_string(version_); }
    std::mutex mutex_;
    json value_ = 5;
    int version_ = 1;
    int overtakes_ = 0;
    bool etagOn412_ = true;
    std::vector<std::string> log_;
};

TEST(RestTransaction, SpeaksTheConditionalRequestsOfTheService) {
    FakeServer fake;
    ScriptedNode node(fake);
    fake.Start();
    TempDir dir;
    auto b = Backend::Create(fake.Settings(), dir.Path(), RemoteConfigFile());
    auto ref = b->GetReference(kTop1);
    std::vector<json> seen;
    auto plusOne = [&seen](const json& current) -> std::optional<json> {
        seen.push_back(current);
        return json(current.get<int>() + 1);
    };

    // The 412 carries the newer value and ETag: the next attempt starts from them, with no GET.
    node.Overtake(1, /*etagOn412=*/true);
    auto reused = ref.RunTransactionAsync(plusOne);
    ASSERT_TRUE(WaitFor(*b, reused));
    ASSERT_FALSE(reused.IsFaulted()) << reused.Error();
    EXPECT_TRUE(reused.Result());
    EXPECT_EQ(seen, std::vector<json>({5, 7}));
    EXPECT_EQ(node.Value(), 8);
    EXPECT_EQ(node.TakeLog(), std::vector<std::string>({"GET true", "PUT e1", "PUT e2"}));

    // A 412 without them: read again.
    node.Overtake(1, /*etagOn412=*/false);
    auto reread = ref.RunTransactionAsync(plusOne);
    ASSERT_TRUE(WaitFor(*b, reread));
    EXPECT_TRUE(reread.Result());
    EXPECT_EQ(node.Value(), 11);
    EXPECT_EQ(node.TakeLog(), std::vector<std::string>({"GET true", "PUT e3", "GET true", "PUT e4"}));

    // Null removes the node with a conditional DELETE.
    auto removal = ref.RunTransactionAsync([](const json&) { return json(nullptr); });
    ASSERT_TRUE(WaitFor(*b, removal));
    EXPECT_TRUE(removal.Result());
    EXPECT_TRUE(node.Value().is_null());
    EXPECT_EQ(node.TakeLog(), std::vector<std::string>({"GET true", "DELETE e5"}));
}

TEST(RestTransaction, TwoClientsRacingRaisesEndWithTheMaximum) {
    TempDir dir;
    auto server = StartServer(dir.Sub("server"));
    std::unique_ptr<Backend> clients[2];
    for (int i = 0; i < 2; ++i) {
        clients[i] = Backend::Create(RestSettingsFor(*server), dir.Sub("c" + std::to_string(i)), RemoteConfigFile());
        ASSERT_NE(SignIn(*clients[i]), "");
    }
    constexpr int kThreads = 8, kEach = 10;
    std::vector<int> values(kThreads * kEach);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i) + 1;
    std::shuffle(values.begin(), values.end(), std::mt19937(7));

    std::vector<Task<bool>> tasks[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto ref = clients[t % 2]->GetReference(kTop1);
            // Generous attempts: the point is the outcome of the race, not the retry budget.
            for (int k = 0; k < kEach; ++k) tasks[t].push_back(ref.RunTransactionAsync(RaiseTo(values[t * kEach + k]), 50));
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (const auto& task : tasks[t]) {
            ASSERT_TRUE(WaitFor(*clients[t % 2], task));
            EXPECT_FALSE(task.IsFaulted()) << task.Error();
        }
    }
    auto read = clients[0]->GetReference(kTop1).GetValueAsync();
    ASSERT_TRUE(WaitFor(*clients[0], read));
    EXPECT_EQ(read.Result().Value(), kThreads * kEach);
}

} // namespace
} // namespace mb::firebase::testing
