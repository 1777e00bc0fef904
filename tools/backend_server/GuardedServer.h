// The loopback server's HTTP layer: an httplib server that bounds what one connection may cost.
// A request's head and body must arrive within a deadline (a trickle of bytes no longer keeps a
// thread forever), an answer must leave within one, and one peer address holds at most a fixed
// number of connections at once: the ones past it are refused at once with a 503.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace mb::backend {

struct ConnectionLimits {
    int perPeer = 32;                                  ///< connections one address may hold at once
    std::chrono::milliseconds requestTimeout{5000};    ///< for a request to arrive, and for its answer to leave
    std::chrono::milliseconds idleTimeout{5000};       ///< a kept-alive connection waiting for its next request
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionLimits limits) : limits_(limits) {}

    /// Closes the current request's connection once its answer is written (called from a handler
    /// that did not read the body to its end, so the rest must not be taken for a next request).
    static void CloseAfterThisAnswer();
    /// Connections `peer` holds now.
    int OpenConnections(const std::string& peer);

private:
    bool process_and_close_socket(socket_t sock) override;
    bool Admit(const std::string& peer);
    void Leave(const std::string& peer);

    ConnectionLimits limits_;
    std::mutex mutex_;
    std::map<std::string, int> open_;
    std::atomic<int64_t> lastRefusalLog_{0};
};

} // namespace mb::backend
