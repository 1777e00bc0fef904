// The in-process backend: answers arrive exactly one Pump() after the request, continuations run
// on the worker, the account survives a restart, the test hooks, messaging and analytics.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/log/Log.h"
#include "tests/firebase/BackendRig.h"

namespace mb::firebase::testing {
namespace {

using nlohmann::json;

// Each test gets its own temporary folder, and every backend that Make() opens in one test works
// in that same folder. That is how a restart is played: destroy one backend, call Make() again,
// and the second finds the files the first left behind. dir_ is a fixture member, so it outlives
// the backends held in the test bodies.
class LocalBackend : public ::testing::Test {
protected:
    // The tests here all take the default, so the database rules are in force. The season marker
    // test depends on that, since its last write has to be refused by them.
    std::unique_ptr<Backend> Make(bool rules = true) {
        json settings = {{"firebase", {{"mode", "local"}, {"enforceRules", rules}}}};
        return Backend::Create(settings, dir_.Path(), RemoteConfigFile());
    }
    TempDir dir_;
};

TEST_F(LocalBackend, RequestMadeInOneFrameCompletesAtTheNextPumpOnly) {
    auto b = Make();
    auto signIn = b->SignInAnonymouslyAsync();
    EXPECT_FALSE(signIn.IsCompleted());  // never inside the call
    // Gives the worker 20 ms of real time to answer by itself. Without the wait, the check below
    // could pass merely because it ran too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(signIn.IsCompleted());  // nor on its own between frames
    b->Pump();
    ASSERT_TRUE(signIn.IsCompleted());
    ASSERT_FALSE(signIn.IsFaulted()) << signIn.Error();
    const std::string uid = signIn.Result();

    // Unawaited writes land in the order issued; the read issued after them sees the last one.
    auto score = b->GetReference("_Test/DB_UserScore/" + uid + "/Score");
    // The tasks of the first two writes are dropped at once, so a request has to run even when
    // nobody holds its task. All four requests are then answered by the single pump below, and the
    // read gives 3, not 1 or 2.
    score.SetValueAsync(1);
    score.SetValueAsync(2);
    auto write3 = score.SetValueAsync(3);
    auto read = score.GetValueAsync();
    b->Pump();
    ASSERT_TRUE(write3.IsCompleted() && read.IsCompleted());
    EXPECT_EQ(read.Result().Value(), 3);
}

TEST_F(LocalBackend, WorkerContinuationsRunOnTheWorkerAndTheirRequestsOneFrameLater) {
    auto b = Make();
    // The lambdas write these on the worker while the test reads them on its own thread. The
    // checks follow Pump() directly, with no further wait, so Pump() must not return before the
    // worker has finished the continuations it released.
    std::atomic<bool> depOnWorker{false}, fetchOnWorker{false};
    std::atomic<int> seenAtActivate{-1};
    Task<bool> activate;
    // One step of the chain is answered per pump: the first gives the dependency status and issues
    // the fetch, the second answers the fetch and issues the activation, the third answers the
    // activation. The lambdas capture locals by reference, so every pump has to happen inside this
    // test.
    b->CheckAndFixDependenciesAsync([&](DependencyStatus status) {
        depOnWorker = detail::OnWorkerThread() && status == DependencyStatus::Available;
        b->FetchRemoteConfigAsync().ContinueOnWorker([&](const Task<Nothing>& fetch) {
            fetchOnWorker = detail::OnWorkerThread() && fetch.IsCompleted() && !fetch.IsFaulted();
            activate = b->ActivateRemoteConfigAsync();
            seenAtActivate = 1;
        });
    });
    b->Pump();  // dependency answer; the fetch it starts is issued on the worker
    EXPECT_TRUE(depOnWorker);
    EXPECT_FALSE(fetchOnWorker);
    b->Pump();  // fetch and its continuation
    EXPECT_TRUE(fetchOnWorker);
    EXPECT_EQ(seenAtActivate, 1);
    EXPECT_FALSE(activate.IsCompleted());
    b->Pump();
    ASSERT_TRUE(activate.IsCompleted());
    EXPECT_TRUE(activate.Result());
    // Values come back as text whatever they stand for, hence "100" and not 100. A key that is not
    // in the configuration gives an empty string, not an error.
    EXPECT_EQ(b->GetRemoteConfigValue("Service_Version"), "0");
    EXPECT_EQ(b->GetRemoteConfigValue("bubble_Size_Percent_Test"), "100");
    EXPECT_EQ(b->GetRemoteConfigValue("bubble_7_Interval"), "10");
    EXPECT_EQ(b->GetRemoteConfigValue("NoSuchKey"), "");
}

// Idle pumps return without waking the worker; whatever is staged between them, from another
// thread or from a worker continuation, must still complete at the very next pump.
TEST_F(LocalBackend, RequestsStagedBetweenIdlePumpsCompleteAtTheNextPump) {
    auto b = Make();
    ASSERT_NE(SignIn(*b), "");
    for (int i = 0; i < 3; ++i) b->Pump();  // nothing waiting

    // From another thread, while the main thread idles between frames.
    Task<std::string> fromThread;
    // join() returns only after the lambda has assigned fromThread, so the main thread can read
    // the task afterwards without a lock.
    std::thread([&] { fromThread = b->SignInAnonymouslyAsync(); }).join();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fromThread.IsCompleted());
    b->Pump();
    EXPECT_TRUE(fromThread.IsCompleted());

    // A continuation attached after the answer arrived is staged, and it issues a request of its
    // own on the worker: each lands one pump later, with idle pumps as the frames between.
    Task<bool> fromContinuation;
    // Set after the request has been issued, so once it reads true, fromContinuation already holds
    // a real task.
    std::atomic<bool> continued{false};
    fromThread.ContinueOnWorker([&](const Task<std::string>&) {
        fromContinuation = b->ActivateRemoteConfigAsync();
        continued = true;
    });
    EXPECT_FALSE(continued);
    b->Pump();
    ASSERT_TRUE(continued);
    EXPECT_FALSE(fromContinuation.IsCompleted());
    b->Pump();
    EXPECT_TRUE(fromContinuation.IsCompleted());
}

TEST_F(LocalBackend, AccountSurvivesARestartInAPrivateFile) {
    std::string first;
    {
        // The inner scope destroys the first backend before the second one opens the same folder.
        // The id then has to come from disk and cannot come from memory.
        auto b = Make();
        first = SignIn(*b);
        ASSERT_NE(first, "");
        EXPECT_EQ(b->CurrentUserId(), first);
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir_.Path() + "/firebase_account.json").c_str(), &st), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits: a regular
    // file with mode 0100600 gives 0600, readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    auto again = Make();
    EXPECT_EQ(SignIn(*again), first);
}

TEST_F(LocalBackend, CallableCountsOncePerUserAndFunction) {
    auto b = Make();
    ASSERT_NE(SignIn(*b), "");
    // Issues one call and pumps once. A fault is turned into a JSON string, so that a comparison
    // with a number fails and prints the error text.
    auto call = [&](const std::string& name) {
        auto t = b->CallFunctionAsync(name);
        b->Pump();
        EXPECT_TRUE(t.IsCompleted());
        return t.IsFaulted() ? json("fault: " + t.Error()) : t.Result();
    };
    // The same user calling the same function again leaves the count at 1. The Season2 function
    // counts under its own root, so it also starts at 1 and does not go on to 2.
    EXPECT_EQ(call("increaseScoreCountTest"), 1);
    EXPECT_EQ(call("increaseScoreCountTest"), 1);
    EXPECT_EQ(call("increaseScoreCountReal_Season2"), 1);
    EXPECT_EQ(b->Hooks()->DumpTree()["_Test"]["DB_RankInfo"]["ScoreCount"], 1);
    EXPECT_EQ(b->Hooks()->DumpTree()["_Season2"]["DB_RankInfo"]["ScoreCount"], 1);
    auto unknown = b->CallFunctionAsync("noSuchFunction");
    b->Pump();
    EXPECT_TRUE(unknown.IsFaulted());
}

TEST_F(LocalBackend, OfflineAndFailNextHooksFailOnlyWhatTheyName) {
    auto b = Make();
    const std::string uid = SignIn(*b);
    ASSERT_NE(uid, "");
    auto* hooks = b->Hooks();
    ASSERT_NE(hooks, nullptr);

    hooks->SetOffline(true);
    EXPECT_FALSE(b->IsReachable());
    auto offline = b->GetReference("_Test/DB_Top10").GetValueAsync();
    b->Pump();
    EXPECT_TRUE(offline.IsFaulted());
    hooks->SetOffline(false);
    EXPECT_TRUE(b->IsReachable());

    // The two failures are used up in order by matching requests. The read of DB_Top10 takes the
    // first, DB_RankInfo does not match and takes none, and the write below DB_Top10 takes the
    // second. The last read matches too, but nothing is left to fail it.
    hooks->FailNext("_Test/DB_Top10*", 2);
    auto a = b->GetReference("_Test/DB_Top10").GetValueAsync();
    auto other = b->GetReference("_Test/DB_RankInfo").GetValueAsync();
    auto c = b->GetReference("_Test/DB_Top10/x/Score").SetValueAsync(5);
    auto d = b->GetReference("_Test/DB_Top10").GetValueAsync();
    b->Pump();
    EXPECT_TRUE(a.IsFaulted());
    EXPECT_FALSE(other.IsFaulted());
    EXPECT_TRUE(c.IsFaulted());
    EXPECT_FALSE(d.IsFaulted());
    EXPECT_FALSE(d.Result().Exists());  // the failed write wrote nothing

    auto requests = hooks->Requests();
    // Counted from the end, because the sign-in and the offline read come earlier in the list. The
    // last four entries are a, other, c and d, so size - 4 is a and size - 2 is c. Requests that
    // were made to fail are recorded as well.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[requests.size() - 4], "GET _Test/DB_Top10");
    EXPECT_EQ(requests[requests.size() - 2], "SET _Test/DB_Top10/x/Score");
}

TEST_F(LocalBackend, DelayedAnswersArriveThatManyPumpsLater) {
    auto b = Make();
    ASSERT_NE(SignIn(*b), "");
    // The delay is fixed when a request is issued, not when it is answered. The read keeps its 2
    // although the setting is back at 0 before the first pump, so it arrives at pump 1 + 2 = 3,
    // while the later request arrives at pump 1 and overtakes it.
    b->Hooks()->DelayAnswers(2);
    auto read = b->GetReference("_Test/DB_RankInfo").GetValueAsync();
    b->Hooks()->DelayAnswers(0);
    auto quick = b->GetReference("_Test/DB_Top10").GetValueAsync();
    b->Pump();
    EXPECT_TRUE(quick.IsCompleted());
    EXPECT_FALSE(read.IsCompleted());
    b->Pump();
    EXPECT_FALSE(read.IsCompleted());
    b->Pump();
    EXPECT_TRUE(read.IsCompleted());
}

TEST_F(LocalBackend, DumpAndSetTreeRoundTrip) {
    auto b = Make();
    json tree = {{"_Test", {{"DB_Top10", {{"Dummy_0", {{"Score", 1}, {"UserName", "Dummy_0"}}}}}}}};
    ASSERT_TRUE(b->Hooks()->SetTree(tree));
    EXPECT_EQ(b->Hooks()->DumpTree(), tree);
    // A dot is not allowed in a Realtime Database key, so the whole tree is refused.
    EXPECT_FALSE(b->Hooks()->SetTree({{"bad.key", 1}}));
    EXPECT_EQ(b->Hooks()->DumpTree(), tree);  // a refused tree changes nothing
}

TEST_F(LocalBackend, TokenEventOnceAndEventsAsJsonLines) {
    auto b = Make();
    std::vector<std::string> tokens;
    std::atomic<bool> onWorker{false};
    b->SubscribeTokenReceived([&](const std::string& t) {
        tokens.push_back(t);
        onWorker = detail::OnWorkerThread();
    });
    b->SubscribeTokenReceived([&](const std::string& t) { tokens.push_back(t); });
    b->LogEvent("checkin", {{"day", 5}});
    b->LogEvent("game_over");
    // The first pump delivers the token. The second shows that the event does not repeat: the
    // count must stay at two handlers times one event.
    b->Pump();
    b->Pump();
    ASSERT_EQ(tokens.size(), 2u);  // one event, seen by both handlers
    EXPECT_EQ(tokens[0], tokens[1]);
    EXPECT_TRUE(onWorker);

    // Read while the backend is still open, so logged events have to reach the file without
    // waiting for shutdown.
    std::ifstream in(dir_.Path() + "/analytics_events.jsonl");
    std::string line;
    std::vector<json> events;
    while (std::getline(in, line)) events.push_back(json::parse(line));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], json({{"name", "checkin"}, {"params", {{"day", 5}}}}));
    EXPECT_EQ(events[1]["name"], "game_over");
}

TEST_F(LocalBackend, SeasonMarkerIsCreatedOnlyWhileAbsent) {
    auto b = Make();
    ASSERT_NE(SignIn(*b), "");
    auto marker = b->GetReference("_Test/_Season2");
    // All three requests are issued before the pump and run in this order. The first finds nothing
    // and creates the marker, giving true. The second finds it there and gives false without a
    // fault, which lets a caller tell "already there" from "failed".
    auto first = marker.SetValueIfAbsentAsync("Initial data for Season2");
    auto second = marker.SetValueIfAbsentAsync("Initial data for Season2");
    auto overwrite = marker.SetValueAsync("Initial data for Season2");
    b->Pump();
    EXPECT_TRUE(first.Result());
    EXPECT_FALSE(second.IsFaulted());
    EXPECT_FALSE(second.Result());
    EXPECT_TRUE(overwrite.IsFaulted());  // the rules refuse a plain set over the marker
}

// A store that holds a score, then damaged in one of the ways a disk or a person damages it.
std::string SlurpFile(const std::string& path) {
    // A file that cannot be opened gives an empty string. The comparisons of the -wal files rely
    // on this when there is no such file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool LoggedError(const log::Capture& capture, const std::string& part) {
    for (const auto& line : capture.Lines())
        if (line.level == log::Level::Error && line.text.find(part) != std::string::npos) return true;
    return false;
}

// Signs in, writes a score and reads it back through the backend: the store really works.
void ExpectWorkingStore(Backend& b, int score) {
    const std::string uid = SignIn(b);
    // A fatal assertion in a helper leaves only the helper, so the calling test carries on after a
    // failure here.
    ASSERT_NE(uid, "");
    auto ref = b.GetReference("_Test/DB_UserScore/" + uid + "/Score");
    auto write = ref.SetValueAsync(score);
    auto read = ref.GetValueAsync();
    b.Pump();
    ASSERT_TRUE(write.IsCompleted() && read.IsCompleted());
    ASSERT_FALSE(write.IsFaulted()) << write.Error();
    EXPECT_EQ(read.Result().Value(), score);
}

TEST_F(LocalBackend, DamagedStoreIsLoggedKeptAsideAndReplacedByAFreshOne) {
    struct Case {
        const char* name;
        std::function<void(const std::string& store)> damage;
    };
    // Each case gets the path of the main store file and spoils it in place. The truncated one is
    // cut to 4096 + 100 = 4196 bytes.
    const Case cases[] = {
        {"truncated", [](const std::string& store) { std::filesystem::resize_file(store, 4096 + 100); }},
        {"random bytes",
         [](const std::string& store) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) c = static_cast<char>(random());
             std::ofstream(store, std::ios::binary | std::ios::trunc) << bytes;
             std::ofstream(store + "-wal", std::ios::binary) << bytes.substr(0, 100);
         }},
        {"zeroed header",
         [](const std::string& store) {
             // Opening for both reading and writing keeps the rest of the file. Opening for
             // writing alone would empty it, and the case would no longer be about a bad header on
             // otherwise intact data. An SQLite header is 100 bytes long.
             std::fstream f(store, std::ios::binary | std::ios::in | std::ios::out);
             f.write(std::string(100, '\0').data(), 100);
         }},
        {"folder",
         [](const std::string& store) {
             std::filesystem::remove(store);
             std::filesystem::create_directory(store);
             std::ofstream(store + "/inside") << "kept";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, because a .damaged file left by the case before would change
        // the name the next copy gets.
        TempDir dir;
        const std::string store = dir.Path() + "/backend.sqlite";
        json settings = {{"firebase", {{"mode", "local"}}}};
        {
            auto b = Backend::Create(settings, dir.Path(), RemoteConfigFile());
            ExpectWorkingStore(*b, 41);
        }
        c.damage(store);
        const bool folder = std::filesystem::is_directory(store);
        // The damaged bytes are read before the backend is created, since creating it moves them
        // away. A folder cannot be read as a file, so that case is checked through the file inside
        // it.
        const std::string damaged = folder ? "" : SlurpFile(store);
        const std::string damagedWal = SlurpFile(store + "-wal");

        // Has to exist before Create(), which is where the damage is found and logged.
        log::Capture capture;
        auto b = Backend::Create(settings, dir.Path(), RemoteConfigFile());
        EXPECT_TRUE(LoggedError(capture, "is damaged"));
        EXPECT_TRUE(LoggedError(capture, "kept as " + store + ".damaged"));
        if (folder) {
            EXPECT_EQ(SlurpFile(store + ".damaged/inside"), "kept");
        } else {
            EXPECT_EQ(SlurpFile(store + ".damaged"), damaged);
        }
        // The suffix goes before -wal, not after it, so the copy and its write-ahead log still
        // have the matching names SQLite expects.
        EXPECT_EQ(SlurpFile(store + ".damaged-wal"), damagedWal);
        ExpectWorkingStore(*b, 42);
        b.reset();

        // The fresh store is a real file: what it holds survives a restart, with no new complaint.
        log::Capture again;
        b = Backend::Create(settings, dir.Path(), RemoteConfigFile());
        EXPECT_FALSE(LoggedError(again, "damaged"));
        EXPECT_FALSE(std::filesystem::exists(store + ".damaged-2"));
        ExpectWorkingStore(*b, 43);
    }
}

TEST_F(LocalBackend, DamagedStoreThatCannotBeKeptAsideIsLeftAloneAndTheRunUsesMemory) {
    const std::string store = dir_.Path() + "/backend.sqlite";
    std::ofstream(store, std::ios::binary) << std::string(4096, '\x5a');
    std::ofstream(store + ".damaged") << "older";
    // Together with plain .damaged this takes 999 names, up to .damaged-999. With none of them
    // free, the damaged store cannot be moved, and the older copies must not be overwritten to
    // make room.
    for (int n = 2; n <= 999; ++n) std::ofstream(store + ".damaged-" + std::to_string(n)) << "older";

    log::Capture capture;
    auto b = Make();
    EXPECT_TRUE(LoggedError(capture, "could not be kept aside"));
    EXPECT_TRUE(LoggedError(capture, "in-memory store"));
    ExpectWorkingStore(*b, 5);
    // The backend is closed first, so the checks below also cover anything it might write on
    // shutdown.
    b.reset();
    EXPECT_EQ(SlurpFile(store), std::string(4096, '\x5a'));
    EXPECT_EQ(SlurpFile(store + ".damaged"), "older");
}

} // namespace
} // namespace mb::firebase::testing
