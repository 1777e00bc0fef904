// Test rigs for the backend suites: a private data folder, the loopback server on an ephemeral
// port, and bounded waits for answers. Everything stays on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/firebase/Backend.h"
#include "tools/backend_server/BackendServer.h"

namespace mb::firebase::testing {

inline std::string RemoteConfigFile() { return std::string(MB_SOURCE_DIR) + "/assets/backend/remote_config.json"; }

/// A fresh folder under the build tree, removed when the object goes.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::path(MB_BINARY_DIR) / "firebase-test-data" / std::to_string(rd());
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    std::string Sub(const std::string& name) const {
        auto p = path_ / name;
        std::filesystem::create_directories(p);
        return p.string();
    }

private:
    std::filesystem::path path_;
};

/// Starts the loopback server in-process on an ephemeral port.
inline std::unique_ptr<backend::BackendServer> StartServer(const std::string& dataDir, bool rules = true,
                                                            int64_t tokenLifetime = 3600) {
    backend::ServerOptions options;
    options.dataDir = dataDir;
    options.remoteConfigFile = RemoteConfigFile();
    options.enforceRules = rules;
    options.tokenLifetimeSeconds = tokenLifetime;
    options.threads = 64;  // one address may hold half: room for the concurrency suite's clients
    auto server = std::make_unique<backend::BackendServer>(options);
    std::string error;
    EXPECT_TRUE(server->Start(&error)) << error;
    return server;
}

/// Settings for a REST client of `server`, with a timeout.
inline nlohmann::json RestSettingsFor(const backend::BackendServer& server, long timeoutMs = 5000) {
    auto settings = server.ClientSettings();
    settings["firebase"]["timeoutMs"] = timeoutMs;
    return settings;
}

/// Pumps until `task` completes: at most 2000 rounds of 5 ms (REST answers come from a real socket).
template <class T>
bool WaitFor(Backend& backend, const Task<T>& task) {
    for (int i = 0; i < 2000 && !task.IsCompleted(); ++i) {
        backend.Pump();
        if (!task.IsCompleted()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return task.IsCompleted();
}

/// Signs in and waits; the user id, "" on failure.
inline std::string SignIn(Backend& backend) {
    auto task = backend.SignInAnonymouslyAsync();
    if (!WaitFor(backend, task) || task.IsFaulted()) return "";
    return task.Result();
}

} // namespace mb::firebase::testing
