// The loopback server (see BackendServer.h). Routes are matched on the raw request target and
// every path segment is percent-decoded on its own, so an encoded '/' stays inside its key and
// can never address another node.
#include "tools/backend_server/BackendServer.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

#include "platform/firebase/core/TreePath.h"
#include "platform/log/Log.h"

namespace mb::backend {

using firebase::core::LocalCore;
using firebase::core::Outcome;
using firebase::core::Status;
using nlohmann::json;

namespace {

struct TooDeep : std::runtime_error {
    TooDeep() : std::runtime_error("too deep") {}
};

// Parses a request body, refusing nesting past `maxDepth`; false with `why` when refused.
bool ParseBody(const std::string& body, int maxDepth, json* out, std::string* why) {
    try {
        *out = json::parse(body, [maxDepth](int depth, json::parse_event_t, json&) {
            if (depth > maxDepth) throw TooDeep();
            return true;
        });
        return true;
    } catch (const TooDeep&) {
        *why = "JSON nested deeper than " + std::to_string(maxDepth) + " levels";
    } catch (const std::exception&) {
        *why = "Invalid data; couldn't parse JSON object.";
    }
    return false;
}

int HttpStatus(Status s) {
    switch (s) {
    case Status::Ok: return 200;
    case Status::BadRequest: return 400;
    case Status::Unauthenticated: return 401;
    case Status::PermissionDenied: return 403;
    case Status::NotFound: return 404;
    case Status::PreconditionFailed: return 412;
    case Status::Internal: return 500;
    }
    return 500;
}

const char* GrpcStatus(Status s) {
    switch (s) {
    case Status::BadRequest: return "INVALID_ARGUMENT";
    case Status::Unauthenticated: return "UNAUTHENTICATED";
    case Status::PermissionDenied: return "PERMISSION_DENIED";
    case Status::NotFound: return "NOT_FOUND";
    case Status::PreconditionFailed: return "FAILED_PRECONDITION";
    default: return "INTERNAL";
    }
}

void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

std::string PathOf(const httplib::Request& req) { return req.target.substr(0, req.target.find('?')); }

std::string QueryParam(const httplib::Request& req, const std::string& name) {
    auto q = req.target.find('?');
    if (q == std::string::npos) return "";
    std::string query = req.target.substr(q + 1);
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        auto eq = pair.find('=');
        std::string key = pair.substr(0, eq);
        if (key == name) {
            std::string value;
            std::string raw = eq == std::string::npos ? "" : pair.substr(eq + 1);
            for (auto& c : raw) {
                if (c == '+') c = ' ';
            }
            return firebase::core::PercentDecode(raw, &value) ? value : "";
        }
        start = end + 1;
    }
    return "";
}

std::string FormField(const std::string& body, const std::string& name) {
    httplib::Request fake;
    fake.target = "/?" + body;
    return QueryParam(fake, name);
}

} // namespace

BackendServer::BackendServer(ServerOptions options) : options_(std::move(options)) {}

BackendServer::~BackendServer() { Stop(); }

json BackendServer::ClientSettings() const {
    const std::string base = "http://" + options_.host + ":" + std::to_string(port_);
    return {{"firebase",
             {{"mode", "rest"},
              {"databaseUrl", base},
              {"apiKey", "local"},
              {"authUrl", base},
              {"secureTokenUrl", base},
              {"functionsUrl", base + "/functions"},
              {"remoteConfigUrl", base},
              {"projectId", "local"},
              {"appId", "local"}}}};
}

bool BackendServer::Start(std::string* error) {
    firebase::core::CoreOptions core;
    core.databaseFile = options_.dataDir + "/backend.sqlite";
    core.remoteConfigFile = options_.remoteConfigFile;
    core.enforceRules = options_.enforceRules;
    core.tokenLifetimeSeconds = options_.tokenLifetimeSeconds;
    core_ = LocalCore::Open(core, error);
    if (!core_) return false;

    http_ = std::make_unique<httplib::Server>();
    const int threads = options_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(options_.maxBodyBytes);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    Route();
    port_ = options_.port == 0 ? http_->bind_to_any_port(options_.host)
                               : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port_ <= 0) {
        *error = "cannot bind " + options_.host + ":" + std::to_string(options_.port);
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // stop() is ignored until the loop runs, so Start returns only once it does (bounded wait).
    for (int i = 0; i < 5000 && !http_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void BackendServer::Stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
}

void BackendServer::Route() {
    const int maxDepth = options_.maxJsonDepth;

    auto database = [this, maxDepth](const httplib::Request& req, httplib::Response& res) {
        std::string path = PathOf(req);
        if (path.size() < 6 || path.compare(path.size() - 5, 5, ".json") != 0) {
            return SendJson(res, 404, {{"error", "Not found"}});
        }
        std::vector<std::string> keys;
        for (const auto& raw : firebase::core::SplitPath(path.substr(0, path.size() - 5))) {
            std::string key;
            if (!firebase::core::PercentDecode(raw, &key)) return SendJson(res, 400, {{"error", "Invalid path"}});
            keys.push_back(key);
        }
        std::string uid;
        std::string token = QueryParam(req, "auth");
        if (!token.empty()) {
            uid = core_->VerifyIdToken(token);
            if (uid.empty()) return SendJson(res, 401, {{"error", "Auth token is expired"}});
        }
        const bool wantEtag = req.get_header_value("X-Firebase-ETag") == "true";
        const std::string ifMatch = req.get_header_value("if-match");
        Outcome o;
        if (req.method == "GET") {
            o = core_->Read(uid, keys);
        } else if (req.method == "DELETE") {
            o = core_->Set(uid, keys, nullptr, ifMatch.empty() ? nullptr : &ifMatch);
        } else {
            json body;
            std::string why;
            if (!ParseBody(req.body, maxDepth, &body, &why)) return SendJson(res, 400, {{"error", why}});
            o = req.method == "PUT" ? core_->Set(uid, keys, body, ifMatch.empty() ? nullptr : &ifMatch)
                                    : core_->Update(uid, keys, body);
        }
        if (wantEtag || o.status == Status::PreconditionFailed) res.set_header("ETag", o.etag);
        if (o.Ok() || o.status == Status::PreconditionFailed) return SendJson(res, HttpStatus(o.status), o.value);
        SendJson(res, HttpStatus(o.status), {{"error", o.error}});
    };

    auto post = [this, maxDepth](const httplib::Request& req, httplib::Response& res) {
        const std::string path = PathOf(req);
        auto authError = [&](const Outcome& o) {
            SendJson(res, HttpStatus(o.status),
                     {{"error", {{"code", HttpStatus(o.status)}, {"message", o.error}, {"status", GrpcStatus(o.status)}}}});
        };
        if (path == "/v1/accounts:signUp") {
            Outcome o = core_->SignUp();
            if (!o.Ok()) return authError(o);
            return SendJson(res, 200,
                            {{"kind", "identitytoolkit#SignupNewUserResponse"},
                             {"idToken", o.value["idToken"]},
                             {"refreshToken", o.value["refreshToken"]},
                             {"expiresIn", std::to_string(o.value["expiresIn"].get<int64_t>())},
                             {"localId", o.value["uid"]}});
        }
        if (path == "/v1/token") {
            if (FormField(req.body, "grant_type") != "refresh_token") {
                Outcome bad;
                bad.status = Status::BadRequest;
                bad.error = "INVALID_GRANT_TYPE";
                return authError(bad);
            }
            Outcome o = core_->Refresh(FormField(req.body, "refresh_token"));
            if (!o.Ok()) {
                o.status = o.status == Status::Unauthenticated ? Status::BadRequest : o.status;
                return authError(o);
            }
            return SendJson(res, 200,
                            {{"expires_in", std::to_string(o.value["expiresIn"].get<int64_t>())},
                             {"token_type", "Bearer"},
                             {"refresh_token", o.value["refreshToken"]},
                             {"id_token", o.value["idToken"]},
                             {"user_id", o.value["uid"]},
                             {"project_id", "local"}});
        }
        const std::string fetchTail = "/namespaces/firebase:fetch";
        if (path.rfind("/v1/projects/", 0) == 0 && path.size() > fetchTail.size() &&
            path.compare(path.size() - fetchTail.size(), fetchTail.size(), fetchTail) == 0) {
            Outcome o = core_->RemoteConfig();
            if (!o.Ok()) return authError(o);
            return SendJson(res, 200, {{"entries", o.value}, {"state", "UPDATE"}});
        }
        const std::string functions = "/functions/";
        if (path.rfind(functions, 0) == 0) {
            std::string name;
            if (!firebase::core::PercentDecode(path.substr(functions.size()), &name)) {
                return SendJson(res, 400, {{"error", {{"status", "INVALID_ARGUMENT"}, {"message", "bad name"}}}});
            }
            std::string uid;
            std::string header = req.get_header_value("Authorization");
            if (header.rfind("Bearer ", 0) == 0) {
                uid = core_->VerifyIdToken(header.substr(7));
                if (uid.empty()) {
                    return SendJson(res, 401,
                                    {{"error", {{"status", "UNAUTHENTICATED"}, {"message", "bad token"}}}});
                }
            }
            json body;
            std::string why;
            if (!ParseBody(req.body, maxDepth, &body, &why) || !body.is_object() || !body.contains("data")) {
                return SendJson(res, 400, {{"error", {{"status", "INVALID_ARGUMENT"}, {"message", "Bad Request"}}}});
            }
            Outcome o = core_->CallFunction(uid, name, body["data"]);
            if (!o.Ok()) {
                return SendJson(res, HttpStatus(o.status),
                                {{"error", {{"status", GrpcStatus(o.status)}, {"message", o.error}}}});
            }
            return SendJson(res, 200, {{"result", o.value}});
        }
        SendJson(res, 404, {{"error", "Not found"}});
    };

    const char* any = R"(.*)";
    http_->Get(any, database);
    http_->Put(any, database);
    http_->Patch(any, database);
    http_->Delete(any, database);
    http_->Post(any, post);
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        requests_.fetch_add(1);
        if (options_.logRequests || res.status >= 500) {
            // The path only: the query may carry a token.
            log::Info("backend: " + req.method + " " + PathOf(req) + " " + std::to_string(res.status));
        }
    });
}

} // namespace mb::backend
