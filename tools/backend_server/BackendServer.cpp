// The loopback server (see BackendServer.h). Routes are matched on the raw request target and
// every path segment is percent-decoded on its own, so an encoded '/' stays inside its key and
// can never address another node.
#include "tools/backend_server/BackendServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "platform/firebase/core/TreePath.h"
#include "platform/log/Log.h"
#include "tools/backend_server/GuardedServer.h"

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
    // Replacing bad bytes: whatever a stored tree or an error text holds, the answer goes out.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

bool HasChunkedBody(const httplib::Request& req) {
    std::string coding = req.get_header_value("Transfer-Encoding");
    std::transform(coding.begin(), coding.end(), coding.begin(), [](unsigned char c) { return std::tolower(c); });
    return coding.find("chunked") != std::string::npos;
}

// Reads a request body however it is framed (length, chunks, compressed), refusing it with 413 as
// soon as it passes `limit` and with 400 when it does not arrive; false when refused.
bool ReadBody(const httplib::Request& req, const httplib::ContentReader& reader, size_t limit, std::string* body,
              httplib::Response& res) {
    const bool chunked = HasChunkedBody(req);
    if (!chunked && !req.has_header("Content-Length")) return true;  // no body at all
    const std::string tooLarge = "request body over " + std::to_string(limit) + " bytes";
    if (!chunked) {
        const std::string length = req.get_header_value("Content-Length");
        if (length.empty() || length.size() > 19 || length.find_first_not_of("0123456789") != std::string::npos) {
            SendJson(res, 400, {{"error", "bad Content-Length"}});
            return false;
        }
        if (std::stoull(length) > limit) {
            SendJson(res, 413, {{"error", tooLarge}});
            return false;
        }
    }
    if (req.is_multipart_form_data()) {
        SendJson(res, 415, {{"error", "multipart bodies are not accepted"}});
        return false;
    }
    bool over = false;
    const bool ok = reader([&](const char* data, size_t size) {
        if (body->size() + size > limit) {
            over = true;
            return false;
        }
        body->append(data, size);
        return true;
    });
    if (ok) return true;
    if (over || res.status == 413) {
        SendJson(res, 413, {{"error", tooLarge}});
    } else {
        SendJson(res, 400, {{"error", "the request body did not arrive whole"}});
    }
    return false;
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
              {"apiKey", options_.apiKey.empty() ? std::string("local") : options_.apiKey},
              {"authUrl", base},
              {"secureTokenUrl", base},
              {"functionsUrl", base + "/functions"},
              {"remoteConfigUrl", base},
              {"installationsUrl", base},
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
    installations_ = std::make_unique<firebase::core::InstallationRegistry>(
        options_.dataDir + "/installations.json", options_.installationTokenLifetimeSeconds);

    // One address never holds more than half the threads, so the other half stays for the rest.
    ConnectionLimits limits;
    limits.perPeer = std::max(1, std::min(options_.maxConnectionsPerPeer, options_.threads / 2));
    limits.requestTimeout = std::chrono::milliseconds(std::max(1, options_.requestTimeoutMs));
    http_ = std::make_unique<GuardedServer>(limits);
    const int threads = options_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(options_.maxBodyBytes);  // ReadBody checks every framing; this is httplib's own
    // An answer goes out as head and body in two writes; with Nagle's algorithm the body then
    // waits for the client's delayed ACK, 40 ms for every read on a kept-alive connection.
    http_->set_tcp_nodelay(true);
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
        if ((wantEtag || o.status == Status::PreconditionFailed) && !o.etag.empty()) res.set_header("ETag", o.etag);
        if (o.Ok() && QueryParam(req, "print") == "silent") {
            res.status = 204;
            return;
        }
        if (o.Ok() || o.status == Status::PreconditionFailed) return SendJson(res, HttpStatus(o.status), o.value);
        SendJson(res, HttpStatus(o.status), {{"error", o.error}});
    };

    auto post = [this, maxDepth](const httplib::Request& req, httplib::Response& res) {
        const std::string path = PathOf(req);
        auto authError = [&](const Outcome& o) {
            SendJson(res, HttpStatus(o.status),
                     {{"error", {{"code", HttpStatus(o.status)}, {"message", o.error}, {"status", GrpcStatus(o.status)}}}});
        };
        // The routes that take ?key= check it when the server has one; the callable does not take one.
        auto keyAccepted = [this, &path](const httplib::Request& r, const auto& refuse) {
            const bool takesKey = path == "/v1/accounts:signUp" || path == "/v1/token" || path.rfind("/v1/projects/", 0) == 0;
            if (options_.apiKey.empty() || !takesKey) return true;
            std::string key = QueryParam(r, "key");
            if (key.empty()) key = r.get_header_value("X-Goog-Api-Key");
            if (key == options_.apiKey) return true;
            Outcome bad;
            bad.status = key.empty() ? Status::PermissionDenied : Status::BadRequest;
            bad.error = key.empty() ? "The request is missing a valid API key."
                                    : "API key not valid. Please pass a valid API key.";
            refuse(bad);
            return false;
        };
        if (!keyAccepted(req, authError)) return;
        if (path == "/v1/accounts:signUp") {
            json request;
            std::string why;
            if (!req.body.empty() && (!ParseBody(req.body, maxDepth, &request, &why) || !request.is_object())) {
                Outcome bad;
                bad.status = Status::BadRequest;
                bad.error = "Invalid JSON payload received.";
                return authError(bad);
            }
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
        auto endsWith = [&path](const std::string& tail) {
            return path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
        };
        auto jsonObject = [&](json* out) {
            std::string why;
            return ParseBody(req.body, maxDepth, out, &why) && out->is_object();
        };
        auto invalid = [&](const std::string& message) {
            Outcome bad;
            bad.status = Status::BadRequest;
            bad.error = message;
            authError(bad);
        };
        auto text = [](const json& o, const char* k) { return o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : ""; };
        if (path.rfind("/v1/projects/", 0) == 0 && endsWith("/installations")) {
            json request;
            if (!jsonObject(&request)) return invalid("Invalid JSON payload received.");
            if (text(request, "authVersion") != "FIS_v2") return invalid("authVersion must be FIS_v2");
            Outcome o = installations_->Create(text(request, "fid"), text(request, "appId"));
            if (!o.Ok()) return authError(o);
            const std::string project = path.substr(13, path.size() - 13 - std::string("/installations").size());
            return SendJson(res, 200,
                            {{"name", "projects/" + project + "/installations/" + o.value["fid"].get<std::string>()},
                             {"fid", o.value["fid"]},
                             {"refreshToken", o.value["refreshToken"]},
                             {"authToken",
                              {{"token", o.value["token"]},
                               {"expiresIn", std::to_string(o.value["expiresIn"].get<int64_t>()) + "s"}}}});
        }
        const std::string generateTail = "/authTokens:generate";
        if (path.rfind("/v1/projects/", 0) == 0 && endsWith(generateTail)) {
            const std::string head = path.substr(0, path.size() - generateTail.size());
            const size_t slash = head.rfind('/');
            std::string fid;
            firebase::core::PercentDecode(head.substr(slash + 1), &fid);
            std::string header = req.get_header_value("Authorization");
            std::string refresh = header.rfind("FIS_v2 ", 0) == 0 ? header.substr(7) : "";
            Outcome o = installations_->Generate(fid, refresh);
            if (!o.Ok()) return authError(o);
            return SendJson(res, 200,
                            {{"token", o.value["token"]},
                             {"expiresIn", std::to_string(o.value["expiresIn"].get<int64_t>()) + "s"}});
        }
        const std::string fetchTail = "/namespaces/firebase:fetch";
        if (path.rfind("/v1/projects/", 0) == 0 && endsWith(fetchTail)) {
            json request;
            if (!jsonObject(&request)) return invalid("Invalid JSON payload received.");
            // Only a live installation may fetch, as the service requires.
            if (!installations_->Verify(text(request, "appInstanceId"), text(request, "appInstanceIdToken"))) {
                Outcome bad;
                bad.status = Status::Unauthenticated;
                bad.error = "the installation token is missing, unknown or expired";
                return authError(bad);
            }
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
            if (!ParseBody(req.body, maxDepth, &body, &why) || !body.is_object() || body.size() != 1 ||
                !body.contains("data")) {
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

    // Every body goes through ReadBody, so its limit holds whatever the framing.
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    auto withBody = [this](Handler inner) {
        return [this, inner](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            std::string body;
            if (!ReadBody(req, reader, options_.maxBodyBytes, &body, res)) {
                res.set_header("Connection", "close");
                return GuardedServer::CloseAfterThisAnswer();
            }
            httplib::Request full = req;
            full.body = std::move(body);
            inner(full, res);
        };
    };
    const char* any = R"(.*)";
    http_->Get(any, database);
    http_->Put(any, withBody(database));
    http_->Patch(any, withBody(database));
    http_->Delete(any, withBody(database));
    http_->Post(any, withBody(post));
    http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        SendJson(res, 500, {{"error", "internal error"}});
    });
    // Counted as a request arrives: the logger runs only after the answer has left, when the
    // client may already have read it and asked how many requests there were.
    http_->set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
        requests_.fetch_add(1);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (options_.logRequests || res.status >= 500) {
            // The path only: the query may carry a token.
            log::Info("backend: " + req.method + " " + PathOf(req) + " " + std::to_string(res.status));
        }
    });
}

} // namespace mb::backend
