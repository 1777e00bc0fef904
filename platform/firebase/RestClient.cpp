// The REST client (see RestClient.h). Runs every request on the worker thread with one reused
// curl handle. A request that times out, an answer with a 5xx status or a body that is not JSON
// is a failed request with one log line naming the address without its query; tokens and keys
// are never logged.
#include "platform/firebase/RestClient.h"

#include <curl/curl.h>

#include "platform/firebase/AccountFile.h"
#include "platform/firebase/core/Installations.h"
#include "platform/firebase/core/Sha256.h"
#include "platform/firebase/core/TreePath.h"
#include "platform/log/Log.h"

namespace mb::firebase {

using nlohmann::json;

namespace {

constexpr size_t kMaxAnswerBytes = 8u << 20;  // a hostile server cannot make us hold more
constexpr auto kRefreshMargin = std::chrono::minutes(5);
constexpr int64_t kInstallationMarginSeconds = 60 * 60;  // tokens live days; renew an hour early
constexpr const char* kSdkVersion = "mb-rest-1";

std::string TextField(const json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : "";
}

// "604800s" in seconds; 0 when it is not that shape.
int64_t Seconds(const std::string& text) {
    if (text.size() < 2 || text.size() > 12 || text.back() != 's') return 0;
    int64_t n = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '/')) s.pop_back();
    return s;
}

std::string FormEncode(const std::string& s) { return core::PercentEncode(s); }

std::string ErrorMessage(const json& body) {
    if (!body.is_object() || !body.contains("error")) return "";
    const json& e = body["error"];
    if (e.is_string()) return e.get<std::string>();
    if (e.is_object()) {
        std::string message = e.value("message", "");
        std::string status = e.value("status", "");
        return status.empty() ? message : status + (message.empty() ? "" : ": " + message);
    }
    return e.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The encoder throws on text that is not UTF-8 (a damaged save's nickname, say); such a value is
// refused like the server refuses it, never thrown on the worker.
bool EncodeBody(const json& value, std::string* body) {
    try {
        *body = value.dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

constexpr const char* kNotUtf8 = "text values must be UTF-8";

} // namespace

std::string RestSettings::Missing() const {
    const std::pair<const char*, const std::string*> required[] = {
        {"databaseUrl", &databaseUrl},   {"apiKey", &apiKey},
        {"authUrl", &authUrl},           {"secureTokenUrl", &secureTokenUrl},
        {"functionsUrl", &functionsUrl}, {"remoteConfigUrl", &remoteConfigUrl},
        {"installationsUrl", &installationsUrl}, {"projectId", &projectId},
        {"appId", &appId}};
    for (const auto& [name, value] : required) {
        if (value->empty()) return name;
    }
    return "";
}

RestSettings RestSettings::FromJson(const json& f) {
    RestSettings s;
    auto text = [&](const char* key) { return f.contains(key) && f[key].is_string() ? f[key].get<std::string>() : ""; };
    s.databaseUrl = Trimmed(text("databaseUrl"));
    s.apiKey = text("apiKey");
    s.authUrl = Trimmed(text("authUrl"));
    s.secureTokenUrl = Trimmed(text("secureTokenUrl"));
    s.functionsUrl = Trimmed(text("functionsUrl"));
    s.remoteConfigUrl = Trimmed(text("remoteConfigUrl"));
    s.installationsUrl = Trimmed(text("installationsUrl"));
    s.projectId = text("projectId");
    s.appId = text("appId");
    s.caFile = text("caFile");
    if (f.contains("timeoutMs") && f["timeoutMs"].is_number_integer()) s.timeoutMs = f["timeoutMs"].get<long>();
    if (f.contains("connectTimeoutMs") && f["connectTimeoutMs"].is_number_integer()) {
        s.connectTimeoutMs = f["connectTimeoutMs"].get<long>();
    }
    return s;
}

struct RestClient::Http {
    CURL* curl = nullptr;
    Http() { curl = curl_easy_init(); }
    ~Http() {
        if (curl) curl_easy_cleanup(curl);
    }
};

namespace {
struct Sink {
    std::string* body;
    bool overflow = false;
};
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body->size() + n > kMaxAnswerBytes) {
        sink->overflow = true;
        return 0;  // aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}
size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(user);
    std::string line(data, size * count);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.pop_back();
        (*headers)[name] = value;
    }
    return size * count;
}
} // namespace

RestClient::RestClient(RestSettings settings, const std::string& dataDir)
    : ClientBase(/*staged=*/false),
      settings_(std::move(settings)),
      dataDir_(dataDir),
      accountFile_(dataDir + "/firebase_account.json"),
      installationFile_(dataDir + "/firebase_installation.json") {
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)curlReady;
}

RestClient::~RestClient() { StopWorker(); }

RestClient::Response RestClient::Send(const std::string& method, const std::string& url,
                                      const std::vector<std::string>& headers, const std::string* body) {
    if (!http_) http_ = std::make_unique<Http>();
    Response r;
    CURL* c = http_->curl;
    if (!c) {
        r.transportError = "curl unavailable";
        return r;
    }
    curl_easy_reset(c);
    Sink sink{&r.body};
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings_.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, settings_.timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (body) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(list);
    if (rc != CURLE_OK) {
        r.transportError = sink.overflow ? "answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes"
                           : rc == CURLE_OPERATION_TIMEDOUT ? "timed out"
                                                            : curl_easy_strerror(rc);
        if (!sink.overflow) reachable_ = false;
        return r;
    }
    reachable_ = true;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    r.json = json::parse(r.body, nullptr, false);
    return r;
}

std::string RestClient::Problem(const std::string& method, const std::string& url, const Response& r,
                                std::initializer_list<long> alsoOk) {
    std::string why;
    bool listed = false;
    for (long s : alsoOk) listed = listed || s == r.status;
    if (!r.transportError.empty()) {
        why = r.transportError;
    } else if (r.status == 204 && listed) {
        // A silent write is answered with no body at all.
    } else if (r.status >= 500) {
        why = "server error " + std::to_string(r.status);
    } else if (r.json.is_discarded()) {
        why = "answer (status " + std::to_string(r.status) + ") is not JSON";
    } else if ((r.status < 200 || r.status >= 300) && !listed) {
        std::string message = ErrorMessage(r.json);
        why = "status " + std::to_string(r.status) + (message.empty() ? "" : ": " + message);
    }
    if (!why.empty()) log::Error("firebase: " + method + " " + log::Address(url) + " failed: " + why);
    return why;
}

bool RestClient::AdoptSession(const std::string& uid, const std::string& idToken, const std::string& refreshToken,
                              const std::string& expiresIn) {
    if (uid.empty() || idToken.empty() || refreshToken.empty()) return false;
    long seconds = 3600;
    try {
        seconds = std::stol(expiresIn);
    } catch (...) {
    }
    idToken_ = idToken;
    refreshToken_ = refreshToken;
    expiresAt_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    {
        std::lock_guard lock(mutex_);
        uid_ = uid;
    }
    json account = LoadAccountFile(accountFile_);
    account["userId"] = uid;
    account["refreshToken"] = refreshToken;
    if (!SaveAccountFile(accountFile_, account)) log::Warning("firebase: cannot keep the account in " + accountFile_);
    return true;
}

RestClient::Refreshed RestClient::RefreshIdToken(std::string* why) {
    const std::string url = settings_.secureTokenUrl + "/v1/token?key=" + FormEncode(settings_.apiKey);
    const std::string body = "grant_type=refresh_token&refresh_token=" + FormEncode(refreshToken_);
    Response r = Send("POST", url, {"Content-Type: application/x-www-form-urlencoded"}, &body);
    *why = Problem("POST", url, r);
    if (!why->empty()) {
        // A 400 means the service no longer knows the token; anything else may pass.
        return r.transportError.empty() && r.status == 400 ? Refreshed::Rejected : Refreshed::Failed;
    }
    auto text = [&](const char* k) { return r.json.contains(k) && r.json[k].is_string() ? r.json[k].get<std::string>() : ""; };
    if (!AdoptSession(text("user_id"), text("id_token"), text("refresh_token"), text("expires_in"))) {
        *why = "token answer lacks its fields";
        log::Error("firebase: POST " + log::Address(url) + " failed: " + *why);
        return Refreshed::Failed;
    }
    return Refreshed::Ok;
}

RestClient::Response RestClient::Authorized(const std::string& method,
                                            const std::function<std::string(const std::string&)>& url,
                                            const std::vector<std::string>& headers, const std::string* body,
                                            bool bearer) {
    std::string why;
    if (!refreshToken_.empty() && (idToken_.empty() || expiresAt_ - std::chrono::steady_clock::now() < kRefreshMargin)) {
        RefreshIdToken(&why);
    }
    for (int attempt = 0;; ++attempt) {
        auto all = headers;
        if (bearer && !idToken_.empty()) all.push_back("Authorization: Bearer " + idToken_);
        Response r = Send(method, url(idToken_), all, body);
        if (r.status != 401 || attempt > 0 || refreshToken_.empty()) return r;
        if (RefreshIdToken(&why) != Refreshed::Ok) return r;
    }
}

std::string RestClient::NodeUrl(const std::vector<std::string>& keys, const std::string& idToken, bool silent) const {
    std::string url = settings_.databaseUrl + "/";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) url += "/";
        url += core::PercentEncode(keys[i]);
    }
    url += ".json";
    std::string query;
    if (!idToken.empty()) query += "auth=" + core::PercentEncode(idToken);
    // Writes ask for no echo of the value: the service then answers 204 with no body.
    if (silent) query += std::string(query.empty() ? "" : "&") + "print=silent";
    return query.empty() ? url : url + "?" + query;
}

void RestClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onWorker) {
    Enqueue([this, onWorker = std::move(onWorker)] {
        std::string missing = settings_.Missing();
        if (!missing.empty()) log::Error("firebase: the setting firebase." + missing + " is missing");
        onWorker(missing.empty() ? DependencyStatus::Available : DependencyStatus::Unavailable);
    });
}

Task<std::string> RestClient::SignInAnonymouslyAsync() {
    auto task = NewTask<std::string>();
    Enqueue([this, task] {
        json account = LoadAccountFile(accountFile_);
        std::string why;
        if (account.value("refreshToken", "") != "") {
            refreshToken_ = account.value("refreshToken", "");
            switch (RefreshIdToken(&why)) {
            case Refreshed::Ok:
                return Succeed(task, CurrentUserId());
            case Refreshed::Failed:
                return FailTask(task.State(), "sign-in failed: " + why);
            case Refreshed::Rejected:
                log::Warning("firebase: the kept account was refused; signing up anew");
                refreshToken_.clear();
                break;
            }
        }
        const std::string url = settings_.authUrl + "/v1/accounts:signUp?key=" + FormEncode(settings_.apiKey);
        const std::string body = json{{"returnSecureToken", true}}.dump();
        Response r = Send("POST", url, {"Content-Type: application/json"}, &body);
        why = Problem("POST", url, r);
        if (!why.empty()) return FailTask(task.State(), "sign-in failed: " + why);
        auto text = [&](const char* k) { return r.json.contains(k) && r.json[k].is_string() ? r.json[k].get<std::string>() : ""; };
        if (!AdoptSession(text("localId"), text("idToken"), text("refreshToken"), text("expiresIn"))) {
            log::Error("firebase: POST " + log::Address(url) + " failed: sign-up answer lacks its fields");
            return FailTask(task.State(), "sign-in failed: sign-up answer lacks its fields");
        }
        Succeed(task, CurrentUserId());
    });
    return task;
}

std::string RestClient::CurrentUserId() const {
    std::lock_guard lock(mutex_);
    return uid_;
}

Task<Snapshot> RestClient::ReadNode(const std::vector<std::string>& keys) {
    auto task = NewTask<Snapshot>();
    Enqueue([this, task, keys] {
        std::string bad = core::FirstInvalidKey(keys);
        if (!bad.empty()) return FailTask(task.State(), "invalid key \"" + bad + "\"");
        auto url = [&](const std::string& token) { return NodeUrl(keys, token); };
        Response r = Authorized("GET", url, {}, nullptr, false);
        std::string why = Problem("GET", url(""), r);
        if (!why.empty()) return FailTask(task.State(), why);
        Succeed(task, Snapshot(keys.empty() ? "" : keys.back(), r.json));
    });
    return task;
}

Task<Nothing> RestClient::SetNode(const std::vector<std::string>& keys, const json& value) {
    auto task = NewTask<Nothing>();
    Enqueue([this, task, keys, value] {
        std::string bad = core::FirstInvalidKey(keys);
        if (!bad.empty()) return FailTask(task.State(), "invalid key \"" + bad + "\"");
        auto url = [&](const std::string& token) { return NodeUrl(keys, token, true); };
        const std::string method = value.is_null() ? "DELETE" : "PUT";
        std::string body;
        if (!EncodeBody(value, &body)) return FailTask(task.State(), kNotUtf8);
        Response r = Authorized(method, url, {"Content-Type: application/json"}, value.is_null() ? nullptr : &body, false);
        std::string why = Problem(method, url(""), r, {204});
        if (!why.empty()) return FailTask(task.State(), why);
        Succeed(task, Nothing{});
    });
    return task;
}

Task<Nothing> RestClient::UpdateNode(const std::vector<std::string>& keys, const json& children) {
    auto task = NewTask<Nothing>();
    Enqueue([this, task, keys, children] {
        std::string bad = core::FirstInvalidKey(keys);
        if (!bad.empty()) return FailTask(task.State(), "invalid key \"" + bad + "\"");
        auto url = [&](const std::string& token) { return NodeUrl(keys, token, true); };
        std::string body;
        if (!EncodeBody(children, &body)) return FailTask(task.State(), kNotUtf8);
        Response r = Authorized("PATCH", url, {"Content-Type: application/json"}, &body, false);
        std::string why = Problem("PATCH", url(""), r, {204});
        if (!why.empty()) return FailTask(task.State(), why);
        Succeed(task, Nothing{});
    });
    return task;
}

Task<bool> RestClient::SetNodeIfAbsent(const std::vector<std::string>& keys, const json& value) {
    auto task = NewTask<bool>();
    Enqueue([this, task, keys, value] {
        std::string bad = core::FirstInvalidKey(keys);
        if (!bad.empty()) return FailTask(task.State(), "invalid key \"" + bad + "\"");
        auto url = [&](const std::string& token) { return NodeUrl(keys, token); };
        std::string body;
        if (!EncodeBody(value, &body)) return FailTask(task.State(), kNotUtf8);
        Response probe = Authorized("GET", url, {"X-Firebase-ETag: true"}, nullptr, false);
        std::string why = Problem("GET", url(""), probe);
        if (!why.empty()) return FailTask(task.State(), why);
        if (!probe.json.is_null()) return Succeed(task, false);
        auto etag = probe.headers.find("etag");
        if (etag == probe.headers.end() || etag->second.empty()) {
            log::Error("firebase: GET " + log::Address(url("")) + " failed: the answer has no ETag");
            return FailTask(task.State(), "the answer has no ETag");
        }
        Response put = Authorized("PUT", url, {"Content-Type: application/json", "if-match: " + etag->second}, &body, false);
        if (put.transportError.empty() && put.status == 412) return Succeed(task, false);  // created meanwhile
        why = Problem("PUT", url(""), put);
        if (!why.empty()) return FailTask(task.State(), why);
        Succeed(task, true);
    });
    return task;
}

Task<bool> RestClient::RunTransaction(const std::vector<std::string>& keys, TransactionUpdate update, int attempts) {
    auto task = NewTask<bool>();
    Enqueue([this, task, keys, update = std::move(update), attempts] {
        std::string bad = core::FirstInvalidKey(keys);
        if (!bad.empty()) return FailTask(task.State(), "invalid key \"" + bad + "\"");
        auto url = [&](const std::string& token) { return NodeUrl(keys, token); };
        json current;
        std::string etag;
        bool known = false;  // the last 412 already told the newer value and ETag
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (!known) {
                Response probe = Authorized("GET", url, {"X-Firebase-ETag: true"}, nullptr, false);
                std::string why = Problem("GET", url(""), probe);
                if (!why.empty()) return FailTask(task.State(), why);
                auto found = probe.headers.find("etag");
                if (found == probe.headers.end() || found->second.empty()) {
                    log::Error("firebase: GET " + log::Address(url("")) + " failed: the answer has no ETag");
                    return FailTask(task.State(), "the answer has no ETag");
                }
                current = std::move(probe.json);
                etag = found->second;
            }
            known = false;
            std::optional<json> next;
            std::string why;
            if (!RunUpdate(update, current, &next, &why)) return FailTask(task.State(), why);
            if (!next) return Succeed(task, false);
            // No print=silent here: a 412 must still carry the node's newer value.
            const std::string method = next->is_null() ? "DELETE" : "PUT";
            std::string body;
            if (!EncodeBody(*next, &body)) return FailTask(task.State(), kNotUtf8);
            Response put = Authorized(method, url, {"Content-Type: application/json", "if-match: " + etag},
                                      next->is_null() ? nullptr : &body, false);
            if (put.transportError.empty() && put.status == 412) {
                auto found = put.headers.find("etag");
                if (found != put.headers.end() && !found->second.empty() && !put.json.is_discarded()) {
                    current = std::move(put.json);
                    etag = found->second;
                    known = true;
                }
                continue;
            }
            why = Problem(method, url(""), put);
            if (!why.empty()) return FailTask(task.State(), why);
            return Succeed(task, true);
        }
        Succeed(task, false);
    });
    return task;
}

Task<json> RestClient::CallFunctionAsync(const std::string& name, const json& data) {
    auto task = NewTask<json>();
    Enqueue([this, task, name, data] {
        const std::string base = settings_.functionsUrl + "/" + core::PercentEncode(name);
        auto url = [&](const std::string&) { return base; };
        std::string body;
        if (!EncodeBody(json{{"data", data}}, &body)) return FailTask(task.State(), kNotUtf8);
        Response r = Authorized("POST", url, {"Content-Type: application/json"}, &body, true);
        std::string why = Problem("POST", base, r);
        if (!why.empty()) return FailTask(task.State(), why);
        if (!r.json.is_object() || !r.json.contains("result")) {
            std::string message = ErrorMessage(r.json);
            why = message.empty() ? "the answer has no result" : message;
            log::Error("firebase: POST " + base + " failed: " + why);
            return FailTask(task.State(), why);
        }
        Succeed(task, r.json["result"]);
    });
    return task;
}

bool RestClient::CreateInstallation(json* kept, std::string* why) {
    const std::string url = settings_.installationsUrl + "/v1/projects/" + core::PercentEncode(settings_.projectId) +
                            "/installations";
    const std::string fid = core::NewInstallationId();
    const std::string body =
        json{{"fid", fid}, {"appId", settings_.appId}, {"authVersion", "FIS_v2"}, {"sdkVersion", kSdkVersion}}.dump();
    Response r = Send("POST", url, {"Content-Type: application/json", "x-goog-api-key: " + settings_.apiKey}, &body);
    *why = Problem("POST", url, r);
    if (!why->empty()) return false;
    const json token = r.json.is_object() ? r.json.value("authToken", json()) : json();
    std::string answeredFid = TextField(r.json, "fid");
    if (answeredFid.empty()) answeredFid = fid;  // the service may leave out the id it accepted
    const int64_t lifetime = Seconds(TextField(token, "expiresIn"));
    if (!core::IsValidInstallationId(answeredFid) || TextField(r.json, "refreshToken").empty() ||
        TextField(token, "token").empty() || lifetime <= 0) {
        *why = "the installation answer is malformed or lacks its fields";
        log::Error("firebase: POST " + log::Address(url) + " failed: " + *why);
        return false;
    }
    *kept = {{"fid", answeredFid},
             {"refreshToken", TextField(r.json, "refreshToken")},
             {"authToken", TextField(token, "token")},
             {"expiresAt", UnixNow() + lifetime}};
    if (!SaveAccountFile(installationFile_, *kept)) log::Warning("firebase: cannot keep the installation in " + installationFile_);
    return true;
}

RestClient::Refreshed RestClient::RefreshInstallationToken(json* kept, std::string* why) {
    const std::string fid = kept->value("fid", "");
    const std::string url = settings_.installationsUrl + "/v1/projects/" + core::PercentEncode(settings_.projectId) +
                            "/installations/" + core::PercentEncode(fid) + "/authTokens:generate";
    const std::string body = json{{"installation", {{"sdkVersion", kSdkVersion}, {"appId", settings_.appId}}}}.dump();
    Response r = Send("POST", url,
                      {"Content-Type: application/json", "x-goog-api-key: " + settings_.apiKey,
                       "Authorization: FIS_v2 " + kept->value("refreshToken", "")},
                      &body);
    *why = Problem("POST", url, r);
    if (!why->empty()) {
        // 401 and 404: the service no longer knows this installation.
        const bool gone = r.transportError.empty() && (r.status == 401 || r.status == 404);
        return gone ? Refreshed::Rejected : Refreshed::Failed;
    }
    const int64_t lifetime = Seconds(TextField(r.json, "expiresIn"));
    if (TextField(r.json, "token").empty() || lifetime <= 0) {
        *why = "the token answer is malformed or lacks its fields";
        log::Error("firebase: POST " + log::Address(url) + " failed: " + *why);
        return Refreshed::Failed;
    }
    (*kept)["authToken"] = TextField(r.json, "token");
    (*kept)["expiresAt"] = UnixNow() + lifetime;
    if (!SaveAccountFile(installationFile_, *kept)) log::Warning("firebase: cannot keep the installation in " + installationFile_);
    return Refreshed::Ok;
}

bool RestClient::LiveInstallation(json* kept, bool forceRefresh, std::string* why) {
    *kept = LoadAccountFile(installationFile_);
    const bool registered = core::IsValidInstallationId(kept->value("fid", "")) && kept->value("refreshToken", "") != "";
    if (!registered) return CreateInstallation(kept, why);
    const json& expiresAt = (*kept)["expiresAt"];
    const bool fresh = !forceRefresh && kept->value("authToken", "") != "" && expiresAt.is_number_integer() &&
                       UnixNow() + kInstallationMarginSeconds < expiresAt.get<int64_t>();
    if (fresh) return true;
    switch (RefreshInstallationToken(kept, why)) {
    case Refreshed::Ok: return true;
    case Refreshed::Failed: return false;
    case Refreshed::Rejected:
        log::Warning("firebase: the kept installation was refused; registering anew");
        return CreateInstallation(kept, why);
    }
    return false;
}

Task<Nothing> RestClient::FetchRemoteConfigAsync() {
    auto task = NewTask<Nothing>();
    Enqueue([this, task] {
        const std::string url = settings_.remoteConfigUrl + "/v1/projects/" + core::PercentEncode(settings_.projectId) +
                                "/namespaces/firebase:fetch?key=" + FormEncode(settings_.apiKey);
        json installation;
        std::string why;
        Response r;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!LiveInstallation(&installation, attempt > 0, &why)) {
                return FailTask(task.State(), "remote configuration fetch failed: " + why);
            }
            const std::string body = json{{"appInstanceId", installation["fid"]},
                                          {"appInstanceIdToken", installation["authToken"]},
                                          {"appId", settings_.appId},
                                          {"sdkVersion", kSdkVersion},
                                          {"languageCode", "en"},
                                          {"platformVersion", "linux"},
                                          {"analyticsUserProperties", json::object()}}
                                         .dump();
            r = Send("POST", url, {"Content-Type: application/json"}, &body);
            // A token the service refuses is made anew once.
            if (r.status != 401 && r.status != 403) break;
        }
        why = Problem("POST", url, r);
        if (!why.empty()) return FailTask(task.State(), why);
        if (!r.json.is_object() || (r.json.contains("entries") && !r.json["entries"].is_object())) {
            why = "the fetch answer is malformed";
            log::Error("firebase: POST " + log::Address(url) + " failed: " + why);
            return FailTask(task.State(), why);
        }
        StoreFetchedConfig(r.json.contains("entries") ? r.json["entries"] : json::object());
        Succeed(task, Nothing{});
    });
    return task;
}

void RestClient::SubscribeTokenReceived(std::function<void(const std::string&)> handler) {
    // Client registration for messages has no public REST protocol: the handler is kept, no token comes.
    std::lock_guard lock(mutex_);
    tokenHandlers_.push_back(std::move(handler));
}

void RestClient::SubscribeMessageReceived(std::function<void(const json&)> handler) {
    std::lock_guard lock(mutex_);
    messageHandlers_.push_back(std::move(handler));
}

void RestClient::LogEvent(const std::string& name, const json& parameters) {
    // Client analytics has no public REST protocol either: events go to the data folder.
    json line = {{"name", name}, {"params", parameters}};
    Enqueue([this, line] {
        const std::string file = dataDir_ + "/analytics_events.jsonl";
        if (!AppendLine(file, line.dump(-1, ' ', false, json::error_handler_t::replace))) log::Warning("firebase: cannot append an event to " + file);
    });
}

} // namespace mb::firebase
