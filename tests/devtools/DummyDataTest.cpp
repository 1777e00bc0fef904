// The dummy ranking data pressed on the real game: the ten rows and the score count it writes on
// the embedded backend and on the loopback server, what it leaves alone, how the ranking panel
// shows the rows, and the refusal on a database that may be a live one.
#include "tests/devtools/DevToolsRun.h"

#include "tools/backend_server/BackendServer.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

using nlohmann::json;

namespace {

class DummyData : public DevToolsRun {
protected:
    void TearDown() override {
        DevToolsRun::TearDown();
        if (server) server->Stop();
        server.reset();
        std::filesystem::remove_all(ServerFolder());
    }
    std::filesystem::path ServerFolder() const { return folder.string() + "-server"; }

    /// Starts the loopback server's code on `host` with its rules off (the score count is
    /// otherwise written only by the service's function).
    void StartServer(const std::string& host) {
        std::filesystem::create_directories(ServerFolder());
        mb::backend::ServerOptions options;
        options.host = host;
        options.dataDir = ServerFolder().string();
        options.remoteConfigFile = std::string(MB_SOURCE_DIR) + "/assets/backend/remote_config.json";
        options.enforceRules = false;
        server = std::make_unique<mb::backend::BackendServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }

    static CS_FirebaseController& FBC() { return *CS_FirebaseController::FirebaseController; }
    static const json* At(const json& tree, const std::string& path) {
        const json* node = &tree;
        std::stringstream keys(path);
        for (std::string key; std::getline(keys, key, '/');) {
            if (!node->is_object() || !node->contains(key)) return nullptr;
            node = &(*node)[key];
        }
        return node;
    }
    /// The dummy rows of a tree's top 10, by key.
    static json DummyRows(const json& tree) {
        json rows = json::object();
        if (const json* top = At(tree, FBC().DB_Top10.Path()); top && top->is_object())
            for (const auto& [key, row] : top->items())
                if (key.rfind("Dummy_", 0) == 0) rows[key] = row;
        return rows;
    }
    static json ExpectedRows() {
        json rows = json::object();
        for (int i = 0; i < 10; ++i)
            rows["Dummy_" + std::to_string(i)] = {{"Score", i + 1}, {"UserName", "Dummy_" + std::to_string(i)}};
        return rows;
    }
    /// Runs frames (sleeping between them) until the server's tree holds every row and the count.
    json ServerTreeOnceWritten() {
        json tree;
        for (int i = 0; i < 500; ++i) {
            Frames(1);
            tree = server->Core().Dump();
            const json* count = At(tree, FBC().DB_RankInfo.Path() + "/ScoreCount");
            if (DummyRows(tree).size() == 10 && count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return tree;
    }

    std::unique_ptr<mb::backend::BackendServer> server;
};

// The first address of this machine that is not a loopback one, or "" when it has none.
std::string NonLoopbackAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        const in_addr address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}

TEST(DummyDataAddress, OnlyAPlainLoopbackHostCounts) {
    const struct {
        const char* url;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080", true},
        {"https://127.12.0.9", true},
        {"http://localhost:9000/", true},
        {"HTTP://LocalHost", true},
        {"http://[::1]:80/db", true},
        {"  http://127.0.0.1:5000  ", true},
        {"https://game-test.firebaseio.com", false},
        {"https://localhost.example.com", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost@example.com", false},
        {"http://user:pw@127.0.0.1", false},
        {"http://example.com/@127.0.0.1", false},
        {"http://example.com#@127.0.0.1", false},
        {"http://127.0.0.1%2eexample.com", false},
        {"http://127.0.0.1\\@example.com", false},
        {"http://0177.0.0.1", false},
        {"http://0x7f000001", false},
        {"http://127.1", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.256", false},
        {"http://0.0.0.0", false},
        {"http://[::ffff:127.0.0.1]", false},
        {"http://127.0.0.1:99999", false},
        {"http://127.0.0.1:", false},
        {"ftp://127.0.0.1", false},
        {"127.0.0.1:8080", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CS_FirebaseController::IsLoopbackAddress(c.url), c.loopback) << c.url;
}

TEST_F(DummyData, TenRowsOneAFrameThenTheScoreCountLeavingTheRestAlone) {
    Boot({"CheatMenuOn=true", "isRealBuild=false"}, {{"firebase", {{"mode", "local"}, {"enforceRules", false}}}});
    // A real row and the ranking's summary values, which the dummy data must not touch.
    json tree = State()["database"];
    if (!tree.is_object()) tree = json::object();
    SetAt(tree, FBC().DB_Top10.Path() + "/someone", {{"Score", 700}, {"UserName", "Someone"}});
    SetAt(tree, FBC().DB_RankInfo.Path(), {{"Rank10Score", 3}, {"Top1Score", 700}, {"ScoreCount", 12}});
    Send({{"op", "database"}, {"tree", tree}});
    Frames(1);

    Tap("Clikc_SetDummyData");
    // Frame by frame: the press's frame asks for the first row and, at its end, the second;
    // each later frame end one more, and the score count only after the tenth.
    json state;
    for (int frame = 0; frame < 15; ++frame) {
        Frames(1);
        state = State();
        const size_t now = DummyRows(state["database"]).size();
        EXPECT_LE(now, static_cast<size_t>(frame) + 2) << "frame " << frame;
        const json* count = At(state["database"], FBC().DB_RankInfo.Path() + "/ScoreCount");
        if (now < 10) {
            EXPECT_EQ(count ? count->get<int>() : -1, 12) << "frame " << frame;
        }
    }
    state = Keep(State());
    EXPECT_EQ(DummyRows(state["database"]), ExpectedRows());
    const json* top = At(state["database"], FBC().DB_Top10.Path() + "/someone");
    ASSERT_TRUE(top);
    EXPECT_EQ((*top)["Score"], 700);
    const json* info = At(state["database"], FBC().DB_RankInfo.Path());
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (json{{"Rank10Score", 3}, {"Top1Score", 700}, {"ScoreCount", 10000}}));

    // The rows are nobody's: the ranking panel lists them as others' rows.
    Send({{"op", "click"}, {"name", "Click_OpenRanking"}});
    json panel;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        panel = State()["ranking"];
        if (panel.is_object() && !panel["loading"].get<bool>()) break;
    }
    ASSERT_TRUE(panel.is_object() && !panel["loading"].get<bool>()) << panel.dump();
    int dummies = 0;
    for (const json& row : panel["rows"]) {
        if (row["name"].get<std::string>().rfind("Dummy_", 0) != 0) continue;
        ++dummies;
        EXPECT_EQ(row["type"], "Top10") << row.dump();
    }
    EXPECT_EQ(dummies, 9) << "ten rows above the real one leave the lowest dummy out of the ten";
    if (panel["mine"].is_object()) {
        EXPECT_NE(panel["mine"]["name"].get<std::string>().rfind("Dummy_", 0), 0u);
    }
}

TEST_F(DummyData, TheLoopbackServerTakesTheRows) {
    StartServer("127.0.0.1");
    Boot({"CheatMenuOn=true", "isRealBuild=false"}, server->ClientSettings(), 2);
    Tap("Clikc_SetDummyData");
    const json tree = ServerTreeOnceWritten();
    EXPECT_EQ(DummyRows(tree), ExpectedRows());
    const json* count = At(tree, FBC().DB_RankInfo.Path() + "/ScoreCount");
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, 10000);
    Keep(State());
    EXPECT_EQ(LoggedStartingWith("SetDummyData refused"), 0);
}

TEST_F(DummyData, ADatabaseElsewhereIsRefusedUnlessMarkedForTests) {
    const std::string address = NonLoopbackAddress();
    if (address.empty()) GTEST_SKIP() << "this machine has no address besides loopback";
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked as a test database" : "not marked");
        Stop();
        std::filesystem::remove_all(folder);
        if (server) server->Stop();
        std::filesystem::remove_all(ServerFolder());
        logs.clear();
        StartServer(address);
        json settings = server->ClientSettings();
        if (marked) settings["firebase"]["testDatabase"] = true;
        Boot({"CheatMenuOn=true", "isRealBuild=false"}, settings, 2);
        Frames(10);
        const uint64_t requestsBefore = server->RequestCount();

        Tap("Clikc_SetDummyData");
        if (marked) {
            EXPECT_EQ(DummyRows(ServerTreeOnceWritten()), ExpectedRows());
            Keep(State());
            EXPECT_EQ(LoggedStartingWith("SetDummyData refused"), 0);
            continue;
        }
        for (int i = 0; i < 20; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Keep(State());
        EXPECT_EQ(LoggedStartingWith("SetDummyData refused"), 1);
        EXPECT_EQ(server->RequestCount(), requestsBefore) << "no request may leave";
        EXPECT_TRUE(DummyRows(server->Core().Dump()).empty());
    }
}

} // namespace
