// The REST client against the loopback server (started here on an ephemeral port) and against
// small misbehaving servers: sign-up and reuse, token refresh, conditional writes, the callable,
// the remote-config fetch, and servers that are down, slow or answer garbage.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/firebase/AccountFile.h"
#include "platform/log/Log.h"
#include "tests/firebase/BackendRig.h"
#include "tests/firebase/FakeServer.h"

namespace mb::firebase::testing {
namespace {

using nlohmann::json;

// Every test gets a real server with its data in a "server" folder, and clients that each keep
// their files in a folder named after them. The same name opened twice is one player restarting,
// while another name is another player. server_ is declared after dir_ and so is destroyed before
// it, while the folder still exists.
class RestClient : public ::testing::Test {
protected:
    void SetUp() override { server_ = StartServer(dir_.Sub("server")); }
    std::unique_ptr<Backend> Client(const std::string& name) {
        return Backend::Create(RestSettingsFor(*server_), dir_.Sub(name), RemoteConfigFile());
    }
    TempDir dir_;
    std::unique_ptr<backend::BackendServer> server_;
};

TEST_F(RestClient, SignUpOnceThenReuseTheKeptAccountAfterARestart) {
    std::string uid;
    {
        auto b = Client("player");
        uid = SignIn(*b);
        ASSERT_NE(uid, "");
    }
    const std::string file = dir_.Path() + "/player/firebase_account.json";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    EXPECT_EQ(LoadAccountFile(file)["userId"], uid);

    auto again = Client("player");
    EXPECT_EQ(SignIn(*again), uid);
    // The temporary client lives until the end of the full expression, long enough for the sign-in
    // to finish.
    EXPECT_NE(SignIn(*Client("someone-else")), uid);
}

TEST_F(RestClient, RejectedKeptAccountSignsUpAnew) {
    auto dirName = dir_.Sub("stale");
    // The account is planted before the client exists, with a refresh token the server never
    // issued. The client has to fall back to a new sign-up instead of failing the sign-in or
    // keeping the old id.
    SaveAccountFile(dirName + "/firebase_account.json", {{"userId", "gone"}, {"refreshToken", "unknown-token"}});
    auto b = Client("stale");
    std::string uid = SignIn(*b);
    EXPECT_NE(uid, "");
    EXPECT_NE(uid, "gone");
}

TEST_F(RestClient, TokenRefreshedAfterA401AndBeforeItExpires) {
    auto b = Client("p");
    const std::string uid = SignIn(*b);
    ASSERT_NE(uid, "");
    // The client still holds a token it believes to be good, so it learns of the change only from
    // the answer. It has to renew the token and repeat the write by itself, and the caller sees
    // just a write that succeeded.
    server_->Core().RevokeIdTokens();  // the next request meets a 401
    auto write = b->GetReference("_Test/DB_UserScore/" + uid + "/Score").SetValueAsync(10);
    // Answers come over a socket here, so tests wait for the task instead of counting pumps as
    // they can with the local backend.
    ASSERT_TRUE(WaitFor(*b, write));
    EXPECT_FALSE(write.IsFaulted()) << write.Error();

    // A token that lives less than the refresh margin is renewed before every request.
    auto shortLived = StartServer(dir_.Sub("short"), true, /*tokenLifetime=*/60);
    auto c = Backend::Create(RestSettingsFor(*shortLived), dir_.Sub("c"), RemoteConfigFile());
    const std::string cuid = SignIn(*c);
    ASSERT_NE(cuid, "");
    // Taken after the sign-in, so that its requests do not enter the difference.
    const auto before = shortLived->RequestCount();
    auto read = c->GetReference("_Test/DB_UserScore/" + cuid).GetValueAsync();
    ASSERT_TRUE(WaitFor(*c, read));
    EXPECT_FALSE(read.IsFaulted());
    EXPECT_EQ(shortLived->RequestCount() - before, 2u);  // the refresh, then the read
}

TEST_F(RestClient, TextThatIsNotUtf8IsAFailedWriteAndTheClientGoesOn) {
    auto b = Client("p");
    const std::string uid = SignIn(*b);
    ASSERT_NE(uid, "");
    auto user = b->GetReference("DB_Users/" + uid);
    // The bytes 0xff and 0xfe never occur in valid UTF-8, and nlohmann's dump() throws on such
    // text by default. That has to end as a faulted task, because an exception leaving the worker
    // thread would end the program.
    const std::string bad = "Player_\xff\xfe";
    std::vector<Task<Nothing>> writes = {user.Child("NickName").SetValueAsync(bad),
                                         user.UpdateChildrenAsync({{"NickName", bad}})};
    for (auto& write : writes) {
        ASSERT_TRUE(WaitFor(*b, write));
        EXPECT_TRUE(write.IsFaulted());
    }
    // The guarded write and the callable have result types other than Nothing, so they cannot join
    // the list above.
    auto guarded = user.Child("NickName").SetValueIfAbsentAsync(bad);
    ASSERT_TRUE(WaitFor(*b, guarded));
    EXPECT_TRUE(guarded.IsFaulted());
    auto call = b->CallFunctionAsync("increaseScoreCountTest", bad);
    ASSERT_TRUE(WaitFor(*b, call));
    EXPECT_TRUE(call.IsFaulted());

    // The worker is still there and nothing was stored.
    auto read = user.Child("NickName").GetValueAsync();
    ASSERT_TRUE(WaitFor(*b, read));
    ASSERT_FALSE(read.IsFaulted()) << read.Error();
    EXPECT_FALSE(read.Result().Exists());
}

TEST_F(RestClient, ConditionalPutLosesWith412AndTheCurrentValue) {
    // Speaks plain HTTP instead of going through Backend, because the status codes and ETags
    // checked here do not show in a task's result. Each answer is tested before use, as httplib
    // gives an empty result when no response came.
    httplib::Client http("127.0.0.1", server_->Port());
    auto signUp = http.Post("/v1/accounts:signUp?key=x", "{\"returnSecureToken\":true}", "application/json");
    ASSERT_TRUE(signUp);
    const std::string token = json::parse(signUp->body)["idToken"];
    const std::string path = "/_Test/_Season2.json?auth=" + token;
    // The header asks for the ETag along with the value. A path that holds nothing still has one,
    // and sending it back in if-match means "write only if there is still nothing here".
    auto probe = http.Get(path.c_str(), {{"X-Firebase-ETag", "true"}});
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->body, "null");
    const std::string nullEtag = probe->get_header_value("ETag");
    ASSERT_FALSE(nullEtag.empty());

    auto first = http.Put(path.c_str(), {{"if-match", nullEtag}}, "\"Initial data for Season2\"", "application/json");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    // The same ETag again, but the first write has made it stale. The server refuses with 412 and
    // sends the current value and its new ETag, so the loser need not read again.
    auto second = http.Put(path.c_str(), {{"if-match", nullEtag}}, "\"Initial data for Season2\"", "application/json");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 412);
    EXPECT_EQ(second->body, "\"Initial data for Season2\"");
    EXPECT_NE(second->get_header_value("ETag"), nullEtag);
}

TEST_F(RestClient, MarkerRaceLostOn412IsAbsentNotAnError) {
    FakeServer fake;
    // Plays a race that the real server would show only by luck: the read always says the path is
    // empty, and the write always finds that somebody else was faster. The client must pass on the
    // ETag from the read and take the 412 as "already there", so the task gives false without a
    // fault.
    fake.Http().Get(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("ETag", "null_etag");
        res.set_content("null", "application/json");
    });
    fake.Http().Put(R"(.*)", [](const httplib::Request& req, httplib::Response& res) {
        EXPECT_EQ(req.get_header_value("if-match"), "null_etag");
        res.status = 412;
        res.set_header("ETag", "other");
        res.set_content("\"Initial data for Season2\"", "application/json");
    });
    fake.Start();
    auto b = Backend::Create(fake.Settings(), dir_.Sub("race"), RemoteConfigFile());
    auto t = b->GetReference("_Test/_Season2").SetValueIfAbsentAsync("Initial data for Season2");
    ASSERT_TRUE(WaitFor(*b, t));
    EXPECT_FALSE(t.IsFaulted()) << t.Error();
    EXPECT_FALSE(t.Result());
}

TEST_F(RestClient, CallableCountsOncePerUser) {
    auto a = Client("a");
    auto b = Client("b");
    ASSERT_NE(SignIn(*a), "");
    ASSERT_NE(SignIn(*b), "");
    std::vector<json> answers;
    // Each player calls twice in a row. The first call adds one and the second only returns the
    // count as it stands, which gives 1, 1 for the first player and 2, 2 for the other.
    for (Backend* who : {a.get(), a.get(), b.get(), b.get()}) {
        auto t = who->CallFunctionAsync("increaseScoreCountTest");
        ASSERT_TRUE(WaitFor(*who, t));
        ASSERT_FALSE(t.IsFaulted()) << t.Error();
        answers.push_back(t.Result());
    }
    EXPECT_EQ(answers, (std::vector<json>{1, 1, 2, 2}));
    EXPECT_EQ(server_->Core().Dump()["_Test"]["DB_RankInfo"]["ScoreCount"], 2);
    auto missing = a->CallFunctionAsync("noSuchFunction");
    ASSERT_TRUE(WaitFor(*a, missing));
    EXPECT_TRUE(missing.IsFaulted());
}

TEST_F(RestClient, RemoteConfigFetchAndActivate) {
    auto b = Client("rc");
    EXPECT_EQ(b->GetRemoteConfigValue("Service_Version"), "");
    auto fetch = b->FetchRemoteConfigAsync();
    ASSERT_TRUE(WaitFor(*b, fetch));
    ASSERT_FALSE(fetch.IsFaulted()) << fetch.Error();
    EXPECT_EQ(b->GetRemoteConfigValue("Service_Version"), "");  // not active before activation
    auto activate = b->ActivateRemoteConfigAsync();
    ASSERT_TRUE(WaitFor(*b, activate));
    EXPECT_TRUE(activate.Result());
    // Most keys are only checked for having some value, so tuning the configuration file leaves
    // them passing. Only bubble_7_Interval_Test is tied to an exact one.
    for (const char* key : {"Service_Version", "bubble_Size_Percent", "bubble_7_Interval", "bubble_Size_Percent_Test",
                            "bubble_7_Interval_Test"}) {
        EXPECT_NE(b->GetRemoteConfigValue(key), "") << key;
    }
    EXPECT_EQ(b->GetRemoteConfigValue("bubble_7_Interval_Test"), "10");
}

TEST_F(RestClient, ServerThatIsDownFailsTheRequestAndReportsUnreachable) {
    // The settings are made while the server runs and keep pointing at it after it has stopped, so
    // the connection itself fails.
    auto settings = RestSettingsFor(*server_);
    server_->Stop();
    log::Capture capture;
    auto b = Backend::Create(settings, dir_.Sub("down"), RemoteConfigFile());
    auto t = b->SignInAnonymouslyAsync();
    ASSERT_TRUE(WaitFor(*b, t));
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_FALSE(b->IsReachable());
    bool logged = false;
    for (const auto& line : capture.Lines()) logged = logged || line.text.find("/v1/accounts:signUp failed") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(RestClient, SlowServerTimesOutAsAFailedRequest) {
    FakeServer fake;
    fake.Http().Get(R"(.*)", [&fake](const httplib::Request&, httplib::Response& res) {
        // Keeps the handler from answering until Release(), so the client's 200 ms limit always
        // runs out first, however fast the machine is.
        fake.Hold();
        res.set_content("1", "application/json");
    });
    fake.Start();
    auto b = Backend::Create(fake.Settings(/*timeoutMs=*/200), dir_.Sub("slow"), RemoteConfigFile());
    auto t = b->GetReference("_Test/DB_Top10").GetValueAsync();
    ASSERT_TRUE(WaitFor(*b, t));
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_EQ(t.Error(), "timed out");
    // Lets the waiting handler return, so that the server's thread is free to finish.
    fake.Release();
}

TEST_F(RestClient, GarbageAnswersAreFailedRequests) {
    struct Answer {
        int status;
        const char* body;
        const char* error;
    };
    // Each row takes another way to fail. A 200 fails only when its body is parsed, and a server
    // error is reported by its number alone, so "busy" does not appear. For the 404, the text of
    // the body's "error" field is added to the status.
    const std::vector<Answer> answers = {
        {200, "<html>not json</html>", "answer (status 200) is not JSON"},
        {503, "{\"error\":\"busy\"}", "server error 503"},
        {500, "", "server error 500"},
        {404, "{\"error\":\"Not found\"}", "status 404: Not found"},
    };
    for (const auto& a : answers) {
        FakeServer fake;
        fake.Http().Get(R"(.*)", [&a](const httplib::Request&, httplib::Response& res) {
            res.status = a.status;
            res.set_content(a.body, "text/html");
        });
        // A new capture for each answer, so the count of error lines below starts from zero every
        // time.
        log::Capture capture;
        fake.Start();
        auto b = Backend::Create(fake.Settings(), dir_.Sub("garbage"), RemoteConfigFile());
        auto t = b->GetReference("_Test/DB_RankInfo").GetValueAsync();
        ASSERT_TRUE(WaitFor(*b, t));
        EXPECT_TRUE(t.IsFaulted()) << a.body;
        EXPECT_EQ(t.Error(), a.error);
        int errors = 0;
        for (const auto& line : capture.Lines()) errors += line.level == log::Level::Error;
        EXPECT_EQ(errors, 1);  // one clear line per failed request
    }
}

TEST_F(RestClient, NoTokenOrKeyReachesTheLog) {
    log::Capture capture;
    auto b = Client("quiet");
    const std::string uid = SignIn(*b);
    ASSERT_NE(uid, "");
    // Makes the next write go through the token refresh as well, so the log also covers the
    // request that carries the refresh token.
    server_->Core().RevokeIdTokens();
    auto denied = b->GetReference("_Test/DB_RankInfo/ScoreCount").SetValueAsync(1);  // refused: logs its address
    ASSERT_TRUE(WaitFor(*b, denied));
    EXPECT_TRUE(denied.IsFaulted());
    const std::string refresh = LoadAccountFile(dir_.Path() + "/quiet/firebase_account.json")["refreshToken"];
    ASSERT_FALSE(refresh.empty());
    // Without this, the loop below would pass on an empty log and prove nothing.
    EXPECT_FALSE(capture.Lines().empty());
    for (const auto& line : capture.Lines()) {
        EXPECT_EQ(line.text.find(refresh), std::string::npos) << line.text;
        // Looks for the name of the query parameter and not for a value, so any token or key
        // logged as part of an address is caught.
        EXPECT_EQ(line.text.find("auth="), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("key="), std::string::npos) << line.text;
    }
}

TEST_F(RestClient, MissingSettingMakesTheDependencyCheckUnavailable) {
    auto settings = RestSettingsFor(*server_);
    settings["firebase"].erase("apiKey");
    auto b = Backend::Create(settings, dir_.Sub("nokey"), RemoteConfigFile());
    // -1 means no answer yet, 0 unavailable and 1 available. It is atomic because the callback can
    // run on another thread while the loop below reads it.
    std::atomic<int> status{-1};
    b->CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s == DependencyStatus::Available ? 1 : 0; });
    // Waits at most 400 times 5 ms, about 2 seconds, and never pumps, so the callback has to
    // arrive without a frame. If it does not, status stays at -1 and the check fails instead of
    // hanging.
    for (int i = 0; i < 400 && status < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace mb::firebase::testing
