// A loopback server whose handlers a test writes, for answers the real server never gives:
// register the handlers on Http(), then Start().
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace mb::firebase::testing {

class FakeServer {
public:
    FakeServer() { port_ = server_.bind_to_any_port("127.0.0.1"); }
    ~FakeServer() { Stop(); }
    httplib::Server& Http() { return server_; }
    /// Serves on a thread of its own; handlers must be registered before.
    void Start() {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    /// Ends serving (idempotent), so a test can read what its handlers recorded.
    void Stop() {
        Release();
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    /// REST settings that send every service to this server.
    nlohmann::json Settings(long timeoutMs = 5000, const std::string& apiKey = "k") const {
        const std::string base = "http://127.0.0.1:" + std::to_string(port_);
        return {{"firebase",
                 {{"mode", "rest"}, {"databaseUrl", base}, {"apiKey", apiKey}, {"authUrl", base}, {"secureTokenUrl", base},
                  {"functionsUrl", base + "/functions"}, {"remoteConfigUrl", base}, {"installationsUrl", base},
                  {"projectId", "p"}, {"appId", "a"}, {"timeoutMs", timeoutMs}}}};
    }
    /// Holds a handler until released (bounded, so a stuck test still ends).
    void Hold() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(3), [this] { return released_; });
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

} // namespace mb::firebase::testing
