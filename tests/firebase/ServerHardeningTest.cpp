// The loopback server against hostile requests: conditional writes without the right to write,
// bytes that are not UTF-8 (sent or already in the store), bodies past the limit however they are
// framed, connections that never finish their request, and the small protocol rules of sign-up,
// the callable and print=silent. Everything talks to 127.0.0.1 only.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/firebase/core/TreePath.h"
#include "tests/firebase/BackendRig.h"

namespace mb::firebase::testing {
namespace {

using nlohmann::json;

// One raw loopback connection, for requests the REST client would never send.
class RawConnection {
public:
    // `from` sets the source address, which lets a test appear as a second peer. Failures do not
    // throw, so callers check Ok() before using the connection.
    explicit RawConnection(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // A time-out shows up as a negative result from send or recv, which the loops below treat
        // as the end of the connection.
        timeval tv{10, 0};  // no read or write in these tests may hang the suite
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // The port stays zero, so the system picks a free source port for each connection.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        // The chain stops at the first failure: if the source address cannot be bound, no
        // connection is tried from another one.
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
              ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Ok() const { return ok_; }
    /// Sends everything; false once the server stopped taking it.
    bool Send(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // One call may take only part of the bytes, so the loop goes on from `sent`.
            // MSG_NOSIGNAL turns a write to a closed connection into an error result; the default
            // signal would end the whole test process.
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    /// Everything the server sends until it closes (or 10 s pass).
    std::string ReadToClose() {
        std::string out;
        char buffer[8192];
        for (;;) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is an orderly close, a negative value a reset or time-out. Either way the bytes
            // received so far are returned, so an answer that came before a reset can still be
            // examined.
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    /// True when the server has answered or closed within `ms`.
    bool AnsweredWithin(int ms) {
        pollfd p{fd_, POLLIN, 0};
        // poll also reports a hang-up or error as ready, which is why a close counts. With `ms` at
        // 0 it looks without waiting.
        return ::poll(&p, 1, ms) > 0;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

int StatusOf(const std::string& response) {
    // "HTTP/1.1 " is 9 characters long and the code fills the next 3, hence the minimum of 12:
    // "HTTP/1.1 503 ..." gives 503. An empty or foreign answer gives 0, which matches no real
    // status.
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return 0;
    return std::stoi(response.substr(9, 3));
}

// Puts rows into the store behind the core's back, as a damaged or hand-edited file would hold.
void InsertRawRows(const std::string& dataDir, const std::vector<std::pair<std::string, std::string>>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir + "/backend.sqlite").c_str(), &db), SQLITE_OK);
    // The backend under test has the same file open, so a lock it holds is waited for, up to 5
    // seconds, before a statement fails.
    sqlite3_busy_timeout(db, 5000);
    for (const auto& [path, value] : rows) {
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO nodes(path, value) VALUES(?, ?)", -1, &stmt, nullptr),
                  SQLITE_OK);
        // Lengths are passed explicitly and SQLite does not check text for valid UTF-8, so the
        // bytes reach the file exactly as given.
        sqlite3_bind_text(stmt, 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

class ServerHardening : public ::testing::Test {
protected:
    // Each test starts with its own running server and an empty directory.
    void SetUp() override { server_ = StartServer(dir_.Sub("server")); }

    // Starts a further server for tests that need special options. Its directory and remote config
    // file replace those in `options`, and `name` keeps its store apart from that of `server_`.
    std::unique_ptr<backend::BackendServer> StartWith(backend::ServerOptions options, const std::string& name) {
        options.dataDir = dir_.Sub(name);
        options.remoteConfigFile = RemoteConfigFile();
        auto server = std::make_unique<backend::BackendServer>(options);
        std::string error;
        EXPECT_TRUE(server->Start(&error)) << error;
        return server;
    }
    httplib::Client Http(const backend::BackendServer& server) {
        httplib::Client http("127.0.0.1", server.Port());
        http.set_read_timeout(10, 0);
        return http;
    }
    // Signs up through the server; {user id, ID token}.
    std::pair<std::string, std::string> SignUp(const backend::BackendServer& server) {
        auto http = Http(server);
        auto res = http.Post("/v1/accounts:signUp?key=local", R"({"returnSecureToken":true})", "application/json");
        // Failure gives two empty strings, so callers assert that the token is not empty before
        // they build requests with it.
        if (!res || res->status != 200) return {};
        auto body = json::parse(res->body);
        return {body["localId"], body["idToken"]};
    }

    // Declared before `server_`: members are destroyed in reverse order, so the server stops
    // before its directory goes away.
    TempDir dir_;
    std::unique_ptr<backend::BackendServer> server_;
};

TEST_F(ServerHardening, RefusedConditionalWritesCarryNoData) {
    std::string error;
    // The seed goes in through the core, with no user involved, so there is a value that an answer
    // could give away.
    ASSERT_TRUE(server_->Core().Replace({{"_Test", {{"DB_Users", {{"someone", {{"NickName", "SecretNick"}}}}}}}}, &error))
        << error;
    const std::string token = SignUp(*server_).second;
    ASSERT_FALSE(token.empty());
    struct Case {
        const char* name;
        std::string method;
        std::string target;
        int status;
    };
    // Refusal by token or rule has to come before the condition is looked at. No token is 403, an
    // unknown token 401, and a valid token without rights on the root 403 again; none may be 412,
    // the answer to a failed condition.
    const std::vector<Case> cases = {
        {"no token, root", "PUT", "/.json", 403},
        {"no token, delete root", "DELETE", "/.json", 403},
        {"no token, a user's node", "PUT", "/_Test/DB_Users/someone/NickName.json", 403},
        {"unknown token, root", "PUT", "/.json?auth=not-a-token", 401},
        {"signed in, root", "PUT", "/.json?auth=" + token, 403},
    };
    auto http = Http(*server_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "x" stands for an ETag that does not match. An answer about the mismatch would tell a
        // caller without rights something about the present content, hence the checks on body and
        // ETag header below.
        httplib::Headers headers = {{"if-match", "x"}};
        auto res = c.method == "PUT" ? http.Put(c.target.c_str(), headers, "null", "application/json")
                                     : http.Delete(c.target.c_str(), headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body.find("SecretNick"), std::string::npos) << res->body;
        EXPECT_FALSE(res->has_header("ETag"));
    }
    // A PUT of null and a DELETE both remove, so the surviving value shows that no request took
    // effect.
    EXPECT_EQ(server_->Core().Dump()["_Test"]["DB_Users"]["someone"]["NickName"], "SecretNick");
}

TEST(Utf8, WellFormedTextOnly) {
    // The rejected forms can be worked out from their payload bits: C0 AF carries 0 and 2F, which
    // is '/' in more bytes than it needs; ED A0 80 gives D800, the first surrogate; F4 90 80 80
    // gives 110000, one past the last code point.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"plain", true},
        {"J\xC3\xBCrgen", true},                // two bytes
        {"\xE2\x82\xAC", true},                 // three bytes
        {"\xF0\x9F\x98\x80", true},             // four bytes
        {"\xF4\x8F\xBF\xBF", true},             // U+10FFFF, the last code point
        {"\xFF", false},
        {"\x80", false},                        // a lone continuation byte
        {"\xC0\xAF", false},                    // overlong '/'
        {"\xE0\x80\xAF", false},                // overlong, three bytes
        {"\xED\xA0\x80", false},                // a surrogate
        {"\xF4\x90\x80\x80", false},            // past U+10FFFF
        {"\xE2\x82", false},                    // cut short
        {"ok\xC3", false},                      // cut short at the end
    };
    for (const auto& [text, valid] : cases) {
        // The bytes go through PrintToString because raw ones would garble the trace.
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(core::IsValidUtf8(text), valid);
        // Keys must be well formed too, so both checks agree on every sample here.
        EXPECT_EQ(core::IsValidKey(text), valid);
    }
}

TEST_F(ServerHardening, TextThatIsNotUtf8IsRefusedAndTheRankingStillReads) {
    const std::string token = SignUp(*server_).second;
    ASSERT_FALSE(token.empty());
    const std::string auth = "?auth=" + token;
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::string body;
    };
    // Bad bytes arrive by each route: percent-encoded in the path, raw in a value, as a key within
    // a body, and in the keys and values of an update. The paths are ranking rows that clients may
    // write, so the text itself is what gets refused.
    const std::vector<Case> cases = {
        {"key byte FF", "PUT", "/_Test/DB_Top10/%FF/Score.json", "5"},
        {"overlong key", "PUT", "/_Test/DB_Top10/%C0%AF/Score.json", "5"},
        {"surrogate key", "PUT", "/_Test/DB_Top10/%ED%A0%80/Score.json", "5"},
        {"key cut short", "PUT", "/_Test/DB_Top10/a%E2%82/Score.json", "5"},
        {"value", "PUT", "/_Test/DB_Top10/row/UserName.json", "\"\xFF\""},
        {"key inside a body", "PUT", "/_Test/DB_Top10.json", "{\"\xFF\": {\"Score\": 1}}"},
        {"update key", "PATCH", "/_Test/DB_Top10.json", "{\"\xC3/Score\": 1}"},
        {"update value", "PATCH", "/_Test/DB_Top10/row.json", "{\"UserName\": \"\xED\xA0\x80\"}"},
    };
    auto http = Http(*server_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = c.path + auth;
        auto res = c.method == "PUT" ? http.Put(target.c_str(), c.body, "application/json")
                                     : http.Patch(target.c_str(), c.body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        // The error answer must itself be JSON, which it would not be if it echoed the bad bytes.
        // With these arguments parse reports failure as a discarded value instead of throwing.
        EXPECT_FALSE(json::parse(res->body, nullptr, false).is_discarded()) << res->body;
    }
    const std::string good = "/_Test/DB_Top10/J%C3%BCrgen%F0%9F%98%80/UserName.json" + auth;
    auto put = http.Put(good.c_str(), "\"Zo\xC3\xAB\"", "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    auto read = http.Get(("/_Test/DB_Top10.json" + auth).c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
    // Comparing the whole node also shows that none of the refused requests left a row behind.
    EXPECT_EQ(json::parse(read->body), json({{"J\xC3\xBCrgen\xF0\x9F\x98\x80", {{"UserName", "Zo\xC3\xAB"}}}}));
}

TEST_F(ServerHardening, BadBytesAlreadyInTheStoreNeverBreakAnAnswer) {
    std::string error;
    ASSERT_TRUE(server_->Core().Replace({{"_Test", {{"DB_Top10", {{"good", {{"Score", 7}}}}}}}}, &error)) << error;
    // SetTree refuses them, so they can only come from the file itself.
    EXPECT_FALSE(server_->Core().Replace({{"_Test", {{"DB_Top10", {{"\xFF", {{"Score", 7}}}}}}}}, &error));
    EXPECT_FALSE(server_->Core().Replace({{"_Test", {{"DB_Top10", {{"x", {{"UserName", "\xFF"}}}}}}}}, &error));
    // Three kinds of damage: a key with a bad byte, a value with a bad byte, and a value that is
    // plain ASCII but escapes a lone surrogate, which the JSON parser rejects. They are inserted
    // while the server is running on the file.
    InsertRawRows(dir_.Path() + "/server", {{"/_Test/DB_Top10/\xFF/Score", "5"},
                                            {"/_Test/DB_Top10/bad/UserName", "\"\xFF\""},
                                            {"/_Test/DB_Top10/lone/UserName", "\"\\udc80\""}});
    const std::string token = SignUp(*server_).second;
    ASSERT_FALSE(token.empty());
    const std::string target = "/_Test/DB_Top10.json?auth=" + token;
    auto http = Http(*server_);

    auto read = http.Get(target.c_str(), {{"X-Firebase-ETag", "true"}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
    // The damaged rows are left out and the good one is still served; a single bad row must not
    // cost the whole ranking.
    EXPECT_EQ(json::parse(read->body, nullptr, false), json({{"good", {{"Score", 7}}}}));
    EXPECT_FALSE(read->get_header_value("ETag").empty());

    // A stale condition takes a different route to its answer than a read does, so that body has
    // to parse as well.
    auto stale = http.Put(target.c_str(), {{"if-match", "stale"}}, R"({"good": {"Score": 8}})", "application/json");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 412);
    EXPECT_FALSE(json::parse(stale->body, nullptr, false).is_discarded());

    // The in-process view of the same store.
    EXPECT_EQ(server_->Core().Dump()["_Test"]["DB_Top10"], json({{"good", {{"Score", 7}}}}));
    // Printing such a value with the JSON library's default settings throws, so the tag has to be
    // computed in a way that tolerates bad bytes.
    EXPECT_FALSE(core::LocalCore::EtagOf(json("\xFF")).empty());
    // A write over the damaged rows clears them like any others.
    auto over = http.Put(target.c_str(), R"({"good": {"Score": 9}})", "application/json");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 200);
    EXPECT_EQ(server_->Core().Dump()["_Test"]["DB_Top10"], json({{"good", {{"Score", 9}}}}));
}

TEST_F(ServerHardening, TheEmbeddedBackendRefusesTheSameAndReadsADamagedStore) {
    // Outlives the backend declared after it, which keeps its store in this directory.
    TempDir local;
    json settings = {{"firebase", {{"mode", "local"}}}};
    auto backend = Backend::Create(settings, local.Path(), RemoteConfigFile());
    ASSERT_NE(SignIn(*backend), "");
    auto top = backend->GetReference("_Test/DB_Top10");
    // All writes are started first and awaited afterwards. They cover a bad key, a bad value, a
    // bad value in an update and a bad key inside an object; the conditional write below adds a
    // fifth route.
    std::vector<Task<Nothing>> refused = {
        top.ChildKey("\xFF").Child("Score").SetValueAsync(1),
        top.Child("row/UserName").SetValueAsync("\xC3"),
        top.UpdateChildrenAsync({{"row/UserName", "\xED\xA0\x80"}}),
        top.Child("row").SetValueAsync({{"\xF4\x90\x80\x80", 1}}),
    };
    auto absent = top.Child("row/UserName").SetValueIfAbsentAsync("\xFF");
    for (auto& task : refused) ASSERT_TRUE(WaitFor(*backend, task));
    ASSERT_TRUE(WaitFor(*backend, absent));
    for (size_t i = 0; i < refused.size(); ++i) EXPECT_TRUE(refused[i].IsFaulted()) << "write " << i;
    EXPECT_TRUE(absent.IsFaulted());
    backend->Hooks()->SetTree({{"_Test", {{"DB_Top10", {{"\xFF", {{"Score", 1}}}}}}}});
    // SetTree reports no result here, so the null tree is the evidence that it was refused, and
    // that the faulted writes stored nothing either.
    EXPECT_TRUE(backend->Hooks()->DumpTree().is_null());

    auto ok = top.Child("row/Score").SetValueAsync(3);
    ASSERT_TRUE(WaitFor(*backend, ok));
    ASSERT_FALSE(ok.IsFaulted());
    // One bad row stands alone and the other sits beside the good score of `row`, to show how far
    // the damage spreads.
    InsertRawRows(local.Path(), {{"/_Test/DB_Top10/\xFE/Score", "2"}, {"/_Test/DB_Top10/row/UserName", "\"\xFF\""}});
    auto read = top.GetValueAsync();
    ASSERT_TRUE(WaitFor(*backend, read));
    ASSERT_FALSE(read.IsFaulted());
    // Only the damaged leaf is dropped: `row` keeps its Score though its UserName cannot be read.
    EXPECT_EQ(read.Result().Value(), json({{"row", {{"Score", 3}}}}));
    EXPECT_EQ(backend->Hooks()->DumpTree()["_Test"]["DB_Top10"], json({{"row", {{"Score", 3}}}}));
}

TEST_F(ServerHardening, BodiesPastTheLimitAreRefusedHoweverTheyAreSent) {
    // The user id goes into the path because a nickname can be written only by its owner, so the
    // small body has to be accepted.
    const auto [uid, token] = SignUp(*server_);
    ASSERT_FALSE(token.empty());
    const std::string target = "/_Test/DB_Users/" + uid + "/NickName.json?auth=" + token;
    // Frames a body in chunks: a size in hex, the bytes, and a zero size to end. The 6 bytes of
    // `"Nick"` become 6, the text, then 0; a full piece of 65536 bytes is announced as 10000.
    auto chunked = [](const std::string& body) {
        std::string out;
        for (size_t at = 0; at < body.size(); at += 65536) {
            std::string piece = body.substr(at, 65536);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            out += size + piece + "\r\n";
        }
        return out + "0\r\n\r\n";
    };
    // 3145728 letters and two quotes, 3145730 bytes in all. Chunked, that makes 48 full pieces and
    // one of 2 bytes, so no single chunk is large and the server has to add them up.
    const std::string huge = "\"" + std::string(3u << 20, 'n') + "\"";
    const std::string small = "\"Nick\"";
    struct Case {
        const char* name;
        std::string headers;
        std::string body;
        int status;
    };
    // The accepted body comes last, because the refused cases expect nothing stored yet. The
    // impossible length does not fit into 64 bits, so it is a malformed header (400) and not a
    // body that is too large (413).
    const std::vector<Case> cases = {
        {"3 MiB in chunks", "Transfer-Encoding: chunked\r\n", chunked(huge), 413},
        {"3 MiB with a length", "Content-Length: " + std::to_string(huge.size()) + "\r\n", huge, 413},
        {"a length past any size", "Content-Length: 99999999999999999999\r\n", "", 400},
        {"a small body in chunks", "Transfer-Encoding: chunked\r\n", chunked(small), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection raw(server_->Port());
        ASSERT_TRUE(raw.Ok());
        // The result of Send is ignored on purpose: the server may stop reading a large body
        // early, and what counts is the answer it gave.
        raw.Send("PUT " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + c.headers +
                 "Connection: close\r\n\r\n" + c.body);
        const std::string response = raw.ReadToClose();
        EXPECT_EQ(StatusOf(response), c.status) << response.substr(0, 200);
        // Indexing the dumped copy gives null for levels that do not exist, so this also works
        // while the tree is empty.
        const json stored = server_->Core().Dump()["_Test"]["DB_Users"][uid]["NickName"];
        EXPECT_EQ(stored, c.status == 200 ? json("Nick") : json()) << "stored " << stored.dump().size() << " bytes";
    }
}

TEST_F(ServerHardening, SlowConnectionsFromOnePeerLeaveAnHonestGameItsAnswers) {
    // The slow peer is 127.0.0.2 (still loopback); the honest game is 127.0.0.1.
    {
        // The probe tells whether the second loopback address can be used on this machine. Its
        // block closes it again, so it does not count among the slow connections.
        RawConnection probe(server_->Port(), "127.0.0.2");
        if (!probe.Ok()) GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    }
    constexpr int kSlow = 200;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server_->Port(), "127.0.0.2"));
        ASSERT_TRUE(slow.back()->Ok()) << "connection " << i;
        // The blank line that ends the headers is missing, so the server keeps waiting for the
        // rest of the request.
        slow.back()->Send("GET /_Test/DB_Top10.json HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // never finished
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // lets the listener keep up with its backlog
    }
    // A game starting now needs fresh connections. The client's own time-out is the bound:
    // without the guard its requests queue behind the slow ones.
    auto game = Backend::Create(RestSettingsFor(*server_, /*timeoutMs=*/8000), dir_.Sub("game"), RemoteConfigFile());
    const std::string uid = SignIn(*game);
    ASSERT_NE(uid, "");
    auto read = game->GetReference("_Test/DB_UserScore/" + uid).GetValueAsync();
    ASSERT_TRUE(WaitFor(*game, read));
    EXPECT_FALSE(read.IsFaulted()) << read.Error();

    // One address holds at most its cap; the rest are turned away at once (bounded look: 5 s).
    int refused = 0;
    std::vector<bool> seen(kSlow, false);
    // Looks for at least 168 refusals out of 200, which leaves room for 32 connections held open.
    // Fifty rounds with a pause of 100 ms make up the 5 seconds.
    for (int round = 0; round < 50 && refused < kSlow - 32; ++round) {
        for (int i = 0; i < kSlow; ++i) {
            if (seen[i] || !slow[i]->AnsweredWithin(0)) continue;
            // Marked before reading, since ReadToClose drains the connection and each one may be
            // counted once. A connection closed with another status, or with none, is seen but not
            // counted as refused.
            seen[i] = true;
            if (StatusOf(slow[i]->ReadToClose()) == 503) ++refused;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(refused, kSlow - 32);
}

TEST_F(ServerHardening, ARequestTrickledInIsCutAtItsDeadline) {
    backend::ServerOptions options;
    // Short enough for the test to run quickly, yet several times the 50 ms between bytes, so it
    // is the total time that runs out.
    options.requestTimeoutMs = 300;
    auto server = StartWith(options, "deadline");
    RawConnection raw(server->Port());
    ASSERT_TRUE(raw.Ok());
    // Ends inside a header value. Once this text is used up, the loop goes on with the letter a,
    // which only lengthens that value, so the request is never complete.
    const std::string request = "GET /_Test/DB_Top10.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    bool cut = false;
    // One byte every 50 ms never trips a per-read time-out; at most 5 s of it, far past the deadline.
    for (int i = 0; i < 100 && !cut; ++i) {
        // The wait for an answer doubles as the pause between bytes. A failed send and an answer
        // both mean that the server has given up on the request.
        cut = !raw.Send(std::string(1, i < static_cast<int>(request.size()) ? request[i] : 'a')) || raw.AnsweredWithin(50);
    }
    EXPECT_TRUE(cut);
    const std::string rest = raw.ReadToClose();
    // The server may close with or without an error answer. StatusOf gives 0 when there is none,
    // and both outcomes pass.
    EXPECT_NE(StatusOf(rest), 200);
}

TEST_F(ServerHardening, SilentWritesSignUpKeysAndCallableBodies) {
    backend::ServerOptions options;
    // An explicit key makes this server check the `key` parameter against a known value, so the
    // fixture's SignUp, which sends another one, is not used here.
    options.apiKey = "the-key";
    auto server = StartWith(options, "keyed");
    auto http = Http(*server);

    struct SignUpCase {
        const char* name;
        std::string query;
        std::string body;
        int status;
    };
    // A missing key is 403 while a wrong one is 400. The malformed bodies carry the right key, so
    // their 400 is due to the body. The last row succeeds and supplies the token for the rest of
    // the test.
    const std::vector<SignUpCase> signUps = {
        {"no key", "", R"({"returnSecureToken":true})", 403},
        {"wrong key", "?key=other", R"({"returnSecureToken":true})", 400},
        {"malformed JSON", "?key=the-key", R"({"returnSecureToken":)", 400},
        {"not an object", "?key=the-key", "[true]", 400},
        {"right key", "?key=the-key", R"({"returnSecureToken":true})", 200},
    };
    std::string token;
    for (const auto& c : signUps) {
        SCOPED_TRACE(c.name);
        auto res = http.Post(("/v1/accounts:signUp" + c.query).c_str(), c.body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        const json body = json::parse(res->body, nullptr, false);
        if (c.status == 200) {
            token = body.value("idToken", "");
        } else {
            EXPECT_TRUE(body.contains("error")) << res->body;
        }
    }
    ASSERT_FALSE(token.empty());
    // Refreshing a token needs the key as well: without it the answer is 403, whatever the refresh
    // token is.
    auto refresh = http.Post("/v1/token", "grant_type=refresh_token&refresh_token=x", "application/x-www-form-urlencoded");
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->status, 403);
    // The settings the server hands out carry its key, so a game signs in with them.
    auto game = Backend::Create(RestSettingsFor(*server), dir_.Sub("keyed-game"), RemoteConfigFile());
    EXPECT_NE(SignIn(*game), "");

    // With print=silent a successful write answers 204 and an empty body, so the store is read
    // directly to prove that it happened.
    const std::string auth = "?auth=" + token + "&print=silent";
    auto silent = http.Put(("/_Test/DB_Top10/row/Score.json" + auth).c_str(), "12", "application/json");
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->status, 204);
    EXPECT_EQ(silent->body, "");
    EXPECT_EQ(server->Core().Dump()["_Test"]["DB_Top10"]["row"]["Score"], 12);
    auto refusedSilently = http.Put(("/_Test/DB_Top10/row/Score.json" + auth).c_str(), "-1", "application/json");
    ASSERT_TRUE(refusedSilently);
    EXPECT_EQ(refusedSilently->status, 403);
    // Silence covers success only; a refusal still explains itself in the body.
    EXPECT_TRUE(json::parse(refusedSilently->body, nullptr, false).contains("error"));

    // The callable takes an object that holds `data` and nothing else. `{}` lacks it and an extra
    // field is refused, but a null `data` is accepted, so what counts is that the field is
    // present, not its value.
    const std::vector<std::pair<std::string, int>> calls = {
        {"not json", 400}, {"[1]", 400}, {"{}", 400}, {R"({"data": null, "extra": 1})", 400}, {R"({"data": null})", 200},
    };
    httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
    for (const auto& [body, status] : calls) {
        SCOPED_TRACE(body);
        auto res = http.Post("/functions/increaseScoreCountTest", bearer, body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status);
        // Success and failure use different envelopes, `result` and `error`, and the body must be
        // JSON in both.
        EXPECT_TRUE(json::parse(res->body).contains(status == 200 ? "result" : "error"));
    }
}

} // namespace
} // namespace mb::firebase::testing
