// The installation id and token the remote-configuration fetch carries, against the loopback
// server and against servers that answer the installation routes badly; plus the REST details
// the service has and clients rely on: addresses in log lines, arrays, the root, silent writes,
// the sign-up key and the callable's body.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "platform/firebase/AccountFile.h"
#include "platform/firebase/core/Installations.h"
#include "platform/log/Log.h"
#include "tests/firebase/BackendRig.h"
#include "tests/firebase/FakeServer.h"

namespace mb::firebase::testing {
namespace {

using nlohmann::json;

TEST(LogAddress, CredentialsQueryAndFragmentNeverShow) {
    struct Case {
        const char* url;
        const char* shown;
    };
    const Case cases[] = {
        {"https://game-db.example.test", "https://game-db.example.test"},
        {"https://game-db.example.test/_Test/DB_Top10.json", "https://game-db.example.test/_Test/DB_Top10.json"},
        {"https://db.example.test/a.json?auth=SECRET&print=silent", "https://db.example.test/a.json"},
        {"https://user:SECRET@db.example.test/a.json", "https://db.example.test/a.json"},
        {"https://user:SEC@RET@db.example.test:8443/", "https://db.example.test:8443/"},
        {"https://user:SE/CRET@db.example.test/", "https://db.example.test/"},  // a bare '/' in a password
        {"http://db.example.test/x#SECRET", "http://db.example.test/x"},
        {"http://db.example.test/x?next=a@b#frag", "http://db.example.test/x"},
        {"http://[::1]:9000/a.json?key=SECRET", "http://[::1]:9000/a.json"},
        {"http://u:SECRET@[fe80::1]:9000", "http://[fe80::1]:9000"},
        {"user:SECRET@db.example.test/path", "db.example.test/path"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(log::Address(c.url), c.shown) << c.url;
}

TEST(InstallationId, ShapeFromTheSecureSource) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string fid = core::NewInstallationId();
        ASSERT_EQ(fid.size(), 22u);
        EXPECT_TRUE(core::IsValidInstallationId(fid)) << fid;
        EXPECT_EQ(fid.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        // The first character holds bits 0111xx.
        EXPECT_TRUE(fid[0] >= 'c' && fid[0] <= 'f') << fid;
        seen.insert(fid);
    }
    EXPECT_EQ(seen.size(), 200u);
    for (const char* bad : {"", "cAAAAAAAAAAAAAAAAAAAA", "gAAAAAAAAAAAAAAAAAAAAA", "cAAAAAAAAAAAAAAAAAAAA+", "cAAAAAAAAAAAAAAAAAAAAAA"}) {
        EXPECT_FALSE(core::IsValidInstallationId(bad)) << bad;
    }
}

// A loopback server that counts what reaches the installation and fetch routes.
class Installations : public ::testing::Test {
protected:
    void SetUp() override { server_ = StartServer(dir_.Sub("server")); }
    std::unique_ptr<Backend> Client(const std::string& name) {
        return Backend::Create(RestSettingsFor(*server_), dir_.Sub(name), RemoteConfigFile());
    }
    std::string File(const std::string& name) const { return dir_.Path() + "/" + name + "/firebase_installation.json"; }
    bool Fetch(Backend& b, std::string* error = nullptr) {
        auto t = b.FetchRemoteConfigAsync();
        if (!WaitFor(b, t)) return false;
        if (error) *error = t.IsFaulted() ? t.Error() : "";
        return !t.IsFaulted();
    }
    TempDir dir_;
    std::unique_ptr<backend::BackendServer> server_;
};

TEST_F(Installations, CreatedOnceKeptPrivateAndReusedAcrossRestarts) {
    std::string fid, token;
    {
        auto b = Client("game");
        ASSERT_TRUE(Fetch(*b));
        json kept = LoadAccountFile(File("game"));
        fid = kept.value("fid", "");
        token = kept.value("authToken", "");
        EXPECT_TRUE(core::IsValidInstallationId(fid)) << fid;
        EXPECT_NE(kept.value("refreshToken", ""), "");
        EXPECT_NE(token, "");
        EXPECT_TRUE(server_->Installations().Verify(fid, token));
        struct stat st {};
        ASSERT_EQ(::stat(File("game").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_TRUE(Fetch(*b));
        EXPECT_EQ(LoadAccountFile(File("game")).value("authToken", ""), token);  // still live: not renewed
    }
    auto again = Client("game");
    ASSERT_TRUE(Fetch(*again));
    EXPECT_EQ(LoadAccountFile(File("game")).value("fid", ""), fid);
    EXPECT_EQ(LoadAccountFile(File("game")).value("authToken", ""), token);
}

TEST_F(Installations, ExpiredTokenIsRenewedWithTheSameId) {
    auto b = Client("game");
    ASSERT_TRUE(Fetch(*b));
    json kept = LoadAccountFile(File("game"));
    const std::string oldToken = kept["authToken"];
    kept["expiresAt"] = 1000;  // long past
    ASSERT_TRUE(SaveAccountFile(File("game"), kept));
    ASSERT_TRUE(Fetch(*b));
    json renewed = LoadAccountFile(File("game"));
    EXPECT_EQ(renewed["fid"], kept["fid"]);
    EXPECT_EQ(renewed["refreshToken"], kept["refreshToken"]);
    EXPECT_NE(renewed["authToken"], oldToken);
    EXPECT_FALSE(server_->Installations().Verify(kept["fid"], oldToken));
    EXPECT_TRUE(server_->Installations().Verify(renewed["fid"], renewed["authToken"]));
}

TEST_F(Installations, FetchWithoutALiveTokenIsRefused) {
    // The route itself: what a client without the installation step would send.
    httplib::Client http("127.0.0.1", server_->Port());
    const std::string path = "/v1/projects/local/namespaces/firebase:fetch?key=local";
    for (const json& body : {json{{"appInstanceId", core::NewInstallationId()}, {"appId", "local"}},
                             json{{"appInstanceId", core::NewInstallationId()}, {"appInstanceIdToken", "forged"}}}) {
        auto res = http.Post(path, body.dump(), "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401) << body.dump();
    }
    // A token the server forgot (a stale file) is replaced, and the fetch still succeeds.
    auto b = Client("game");
    ASSERT_TRUE(Fetch(*b));
    json kept = LoadAccountFile(File("game"));
    kept["authToken"] = "stale";
    ASSERT_TRUE(SaveAccountFile(File("game"), kept));
    ASSERT_TRUE(Fetch(*b));
    EXPECT_NE(LoadAccountFile(File("game"))["authToken"], "stale");
}

TEST_F(Installations, UnknownInstallationRegistersAnew) {
    auto b = Client("game");
    json forged = {{"fid", core::NewInstallationId()}, {"refreshToken", "unknown"}, {"authToken", "x"}, {"expiresAt", 1000}};
    ASSERT_TRUE(SaveAccountFile(File("game"), forged));
    log::Capture capture;
    ASSERT_TRUE(Fetch(*b));
    json kept = LoadAccountFile(File("game"));
    EXPECT_NE(kept["refreshToken"], "unknown");
    EXPECT_TRUE(server_->Installations().Verify(kept["fid"], kept["authToken"]));
    EXPECT_EQ(capture.Count("firebase: the kept installation was refused; registering anew"), 1);
}

// Servers whose installation answers are malformed: the fetch fails cleanly with one error line
// and nothing is kept.
TEST(InstallationAnswers, MalformedOrIncompleteAnswersAreRefused) {
    struct Case {
        const char* name;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"NotJson", 200, "<html>"},
        {"NoRefreshToken", 200, R"({"fid":"cAAAAAAAAAAAAAAAAAAAAA","authToken":{"token":"t","expiresIn":"604800s"}})"},
        {"NoAuthToken", 200, R"({"fid":"cAAAAAAAAAAAAAAAAAAAAA","refreshToken":"r"})"},
        {"TokenNotText", 200, R"({"refreshToken":"r","authToken":{"token":7,"expiresIn":"604800s"}})"},
        {"BadLifetime", 200, R"({"refreshToken":"r","authToken":{"token":"t","expiresIn":"soon"}})"},
        {"ZeroLifetime", 200, R"({"refreshToken":"r","authToken":{"token":"t","expiresIn":"0s"}})"},
        {"BadFid", 200, R"({"fid":"../../x","refreshToken":"r","authToken":{"token":"t","expiresIn":"604800s"}})"},
        {"AnArray", 200, R"([1,2])"},
        {"Refused", 403, R"({"error":{"code":403,"message":"no","status":"PERMISSION_DENIED"}})"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        FakeServer fake;
        int fetches = 0;
        json created;
        fake.Http().Post(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
            if (req.path.find("/installations") != std::string::npos) {
                created = json::parse(req.body, nullptr, false);
                created["apiKeyHeader"] = req.get_header_value("x-goog-api-key");
                res.status = c.status;
                res.set_content(c.body, "application/json");
            } else {
                ++fetches;
                res.set_content(R"({"entries":{}})", "application/json");
            }
        });
        fake.Start();
        const json settings = fake.Settings();
        {
            log::Capture capture;
            auto b = Backend::Create(settings, dir.Path(), RemoteConfigFile());
            auto t = b->FetchRemoteConfigAsync();
            ASSERT_TRUE(WaitFor(*b, t)) << c.name;
            EXPECT_TRUE(t.IsFaulted()) << c.name;
            int errors = 0;
            for (const auto& line : capture.Lines()) errors += line.level == log::Level::Error;
            EXPECT_EQ(errors, 1) << c.name;
            EXPECT_EQ(fetches, 0) << c.name;
            EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/firebase_installation.json")) << c.name;
        }
        // What the client sent, as the service expects it.
        EXPECT_TRUE(core::IsValidInstallationId(created.value("fid", ""))) << c.name;
        EXPECT_EQ(created.value("authVersion", ""), "FIS_v2") << c.name;
        EXPECT_EQ(created.value("appId", ""), "a") << c.name;
        EXPECT_NE(created.value("sdkVersion", ""), "") << c.name;
        EXPECT_EQ(created.value("apiKeyHeader", ""), "k") << c.name;
        fake.Stop();
    }
}

TEST(InstallationAnswers, MalformedTokenRenewalsAreRefusedAndTheKeptFileStays) {
    const char* bodies[] = {"<html>", R"({"expiresIn":"604800s"})", R"({"token":"t","expiresIn":"forever"})",
                            R"({"token":"","expiresIn":"604800s"})", R"({"token":["t"],"expiresIn":"604800s"})"};
    for (const char* body : bodies) {
        TempDir dir;
        FakeServer fake;
        int fetches = 0, renewals = 0;
        std::string authorization;
        fake.Http().Post(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
            if (req.path.find("/authTokens:generate") != std::string::npos) {
                ++renewals;
                authorization = req.get_header_value("Authorization");
                res.set_content(body, "application/json");
            } else {
                ++fetches;  // neither a create nor a fetch may happen
                res.set_content(R"({"entries":{}})", "application/json");
            }
        });
        fake.Start();
        const json settings = fake.Settings();
        const json kept = {{"fid", core::NewInstallationId()}, {"refreshToken", "R1"}, {"authToken", "old"}, {"expiresAt", 1000}};
        ASSERT_TRUE(SaveAccountFile(dir.Path() + "/firebase_installation.json", kept));
        {
            log::Capture capture;
            auto b = Backend::Create(settings, dir.Path(), RemoteConfigFile());
            auto t = b->FetchRemoteConfigAsync();
            ASSERT_TRUE(WaitFor(*b, t)) << body;
            EXPECT_TRUE(t.IsFaulted()) << body;
            int errors = 0;
            for (const auto& line : capture.Lines()) errors += line.level == log::Level::Error;
            EXPECT_EQ(errors, 1) << body;
        }
        EXPECT_EQ(renewals, 1) << body;
        EXPECT_EQ(fetches, 0) << body;
        EXPECT_EQ(authorization, "FIS_v2 R1");
        EXPECT_EQ(LoadAccountFile(dir.Path() + "/firebase_installation.json"), kept) << body;
        fake.Stop();
    }
}

TEST(LocalBackendInstallations, FetchCarriesAKeptInstallation) {
    TempDir dir;
    std::string fid;
    for (int run = 0; run < 2; ++run) {
        auto b = Backend::Create(json::object(), dir.Path(), RemoteConfigFile());
        auto t = b->FetchRemoteConfigAsync();
        ASSERT_TRUE(WaitFor(*b, t));
        ASSERT_FALSE(t.IsFaulted()) << t.Error();
        json kept = LoadAccountFile(dir.Path() + "/firebase_installation.json");
        ASSERT_TRUE(core::IsValidInstallationId(kept.value("fid", "")));
        if (run == 0) fid = kept["fid"];
        EXPECT_EQ(kept["fid"], fid);  // the same install across restarts
    }
}

TEST(SnapshotShapes, ArraysReadAsTheirIndices) {
    Snapshot s("list", json::parse(R"(["a", null, {"Score": 5}, 7])"));
    EXPECT_TRUE(s.Exists());
    EXPECT_EQ(s.ValueText(), "");
    auto children = s.Children();
    ASSERT_EQ(children.size(), 3u);  // a null entry is no child
    EXPECT_EQ(children[0].Key(), "0");
    EXPECT_EQ(children[0].ValueText(), "a");
    EXPECT_EQ(children[1].Key(), "2");
    EXPECT_EQ(children[2].Key(), "3");
    EXPECT_EQ(children[2].ValueText(), "7");
    EXPECT_EQ(s.Child("2/Score").ValueText(), "5");
    EXPECT_TRUE(s.HasChild("0"));
    for (const char* absent : {"1", "4", "01", "-1", "x", "99999999999"}) EXPECT_FALSE(s.HasChild(absent)) << absent;
    // Ten or more entries keep the number order.
    json ten = json::array();
    for (int i = 0; i < 12; ++i) ten.push_back(i);
    auto many = Snapshot("", ten).Children();
    ASSERT_EQ(many.size(), 12u);
    EXPECT_EQ(many[10].Key(), "10");
}

TEST(BackendChoice, FirebaseSettingOfTheWrongTypeWarnsOnceAndStaysLocal) {
    TempDir dir;
    for (const json& wrong : {json::array({"SECRET"}), json("SECRET"), json(5)}) {
        log::Capture capture;
        auto b = Backend::Create({{"firebase", wrong}}, dir.Path(), RemoteConfigFile());
        EXPECT_EQ(b->Kind(), "local");
        EXPECT_EQ(capture.Count("firebase: the setting firebase is not an object; using the local backend"), 1);
        for (const auto& line : capture.Lines()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos);
    }
    // The REST backend's line names its address without what it carries.
    log::Capture capture;
    auto rest = Backend::Create({{"firebase", {{"mode", "rest"}, {"databaseUrl", "https://u:SECRET@db.example.test/?auth=SECRET"}}}},
                                dir.Path(), RemoteConfigFile());
    EXPECT_TRUE(capture.Contains("firebase: REST backend at https://db.example.test/"));
    EXPECT_EQ(rest->DatabaseUrl(), "https://db.example.test/");
    EXPECT_EQ(rest->GetReference("_Test").ToString(), "https://db.example.test/_Test");
}

TEST(RootReference, EmptyPathIsTheRoot) {
    TempDir dir;
    auto b = Backend::Create(json::object(), dir.Path(), RemoteConfigFile());
    for (const char* root : {"", "/", "//"}) {
        auto ref = b->GetReference(root);
        EXPECT_EQ(ref.Path(), "") << root;
        EXPECT_EQ(ref.Key(), "") << root;
        EXPECT_EQ(ref.Child("_Test").Path(), "_Test") << root;
    }
    EXPECT_EQ(b->GetReference("_Test/DB_Top10").Path(), "_Test/DB_Top10");
}

// What the client puts on the wire, seen by a server that records it.
TEST(RestWire, SilentWritesSignUpKeyAndCallableBody) {
    TempDir dir;
    FakeServer fake;
    std::mutex mutex;
    std::vector<std::string> seen;  // "METHOD target body"
    auto record = [&](const httplib::Request& req) {
        std::lock_guard lock(mutex);
        seen.push_back(req.method + " " + req.target + " " + req.body);
    };
    fake.Http().Put(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.status = 204;  // print=silent: no body at all
    });
    fake.Http().Patch(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.status = 204;
    });
    fake.Http().Post(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        record(req);
        if (req.path == "/v1/accounts:signUp") {
            res.status = 400;
            res.set_content(R"({"error":{"code":400,"message":"Invalid JSON payload received.","status":"INVALID_ARGUMENT"}})",
                            "application/json");
        } else {
            res.set_content(R"({"result":{"ok":true}})", "application/json");
        }
    });
    fake.Start();
    const json settings = fake.Settings(5000, "K1");
    {
        auto b = Backend::Create(settings, dir.Path(), RemoteConfigFile());
        auto set = b->GetReference("_Test/DB_RankInfo/Top1Score").SetValueAsync(5);
        auto update = b->GetReference("_Test/DB_Top10/k").UpdateChildrenAsync({{"Score", 5}});
        auto call = b->CallFunctionAsync("addScoreCount", json{{"n", 1}});
        log::Capture capture;
        auto signUp = b->SignInAnonymouslyAsync();
        for (auto* t : {&set, &update}) {
            ASSERT_TRUE(WaitFor(*b, *t));
            EXPECT_FALSE(t->IsFaulted()) << t->Error();
        }
        ASSERT_TRUE(WaitFor(*b, call));
        EXPECT_EQ(call.Result(), json({{"ok", true}}));
        ASSERT_TRUE(WaitFor(*b, signUp));
        EXPECT_TRUE(signUp.IsFaulted());
        EXPECT_EQ(signUp.Error(), "sign-in failed: status 400: INVALID_ARGUMENT: Invalid JSON payload received.");
        EXPECT_EQ(b->CurrentUserId(), "");
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
    fake.Stop();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "PUT /_Test/DB_RankInfo/Top1Score.json?print=silent 5");
    EXPECT_EQ(seen[1], "PATCH /_Test/DB_Top10/k.json?print=silent {\"Score\":5}");
    EXPECT_EQ(seen[2], "POST /functions/addScoreCount {\"data\":{\"n\":1}}");
    EXPECT_EQ(seen[3], "POST /v1/accounts:signUp?key=K1 {\"returnSecureToken\":true}");
}

} // namespace
} // namespace mb::firebase::testing
