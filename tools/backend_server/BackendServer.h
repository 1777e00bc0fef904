// The local backend served over the service's REST protocols on loopback: database routes with
// ETags, anonymous sign-up and token refresh, the callable route, app installations and the
// remote-config fetch.
// Several game instances can so share one ranking, and the REST client is tested against it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/firebase/core/Installations.h"
#include "platform/firebase/core/LocalCore.h"

namespace httplib {
class Server;
}

namespace mb::backend {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                       ///< 0 picks a free port
    std::string dataDir = "backend-data";
    std::string remoteConfigFile = "assets/backend/remote_config.json";
    bool enforceRules = true;
    int64_t tokenLifetimeSeconds = 3600;
    int64_t installationTokenLifetimeSeconds = 7 * 24 * 3600;
    size_t maxBodyBytes = 1u << 20;
    int maxJsonDepth = 32;
    int threads = 64;                   ///< worker threads; each kept-alive connection holds one
    int maxConnectionsPerPeer = 32;     ///< per address, at most half the threads; more are refused (503)
    int requestTimeoutMs = 5000;        ///< for a request's head and body to arrive
    std::string apiKey;                 ///< when set, sign-up, token refresh and fetch need it as ?key=
    bool logRequests = false;
};

class BackendServer {
public:
    explicit BackendServer(ServerOptions options);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    /// Opens the store, binds and starts serving on a thread of its own; false with `error` on failure.
    bool Start(std::string* error);
    /// Stops serving and waits for the serving thread; safe to call twice.
    void Stop();
    /// The bound port (after Start).
    int Port() const { return port_; }
    /// The settings object a client uses to talk to this server ({"firebase": {...}}).
    nlohmann::json ClientSettings() const;
    /// The store behind the server (tests inspect and change it directly).
    firebase::core::LocalCore& Core() { return *core_; }
    /// The installations the server knows (tests check the tokens a client keeps).
    firebase::core::InstallationRegistry& Installations() { return *installations_; }
    /// Requests received so far (counted as each arrives).
    uint64_t RequestCount() const { return requests_.load(); }

private:
    void Route();

    ServerOptions options_;
    std::unique_ptr<firebase::core::LocalCore> core_;
    std::unique_ptr<firebase::core::InstallationRegistry> installations_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<uint64_t> requests_{0};
};

} // namespace mb::backend
