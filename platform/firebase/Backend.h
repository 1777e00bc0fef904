// The backend platform the game stands on: app dependency check, anonymous authentication, the
// realtime database, callable functions, remote configuration, messaging events, analytics and a
// connectivity test. Two implementations are chosen at start from settings: the embedded local
// backend (SQLite in the data folder) and a REST client of the service's public protocols.
//
// Threads: every request of one backend runs on its single worker thread, in the order issued.
// The main thread calls Pump() once per frame, which publishes finished answers; a request is never
// complete inside the call that made it. For the local backend, Pump() first runs every request
// issued before the call (and their worker-side continuations), so a request made in frame N is
// complete in frame N+1 whatever the thread timing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/firebase/DatabaseReference.h"
#include "platform/firebase/Snapshot.h"
#include "platform/firebase/Task.h"

namespace mb::firebase {

enum class DependencyStatus { Available, Unavailable };

/// Test hooks of the local backend (the headless driver exposes them). Main thread only.
class TestHooks {
public:
    virtual ~TestHooks() = default;
    /// Offline: every request fails and IsReachable() answers false.
    virtual void SetOffline(bool offline) = 0;
    /// Fails the next `count` requests whose target matches `pattern` ('*' matches any run of characters).
    /// Targets: a database path ("_Test/DB_Top10"), "auth/signUp", "functions/<name>", "remoteconfig/fetch".
    virtual void FailNext(const std::string& pattern, int count) = 0;
    /// Holds the answers of requests issued from now on for `pumps` extra calls of Pump() (0 = none).
    virtual void DelayAnswers(int pumps) = 0;
    /// Every request issued so far, as "VERB target" ("GET _Test/DB_Top10", "SET ...", "CALL functions/x");
    /// a transaction is one "TXN <path>" whatever its attempts.
    virtual std::vector<std::string> Requests() const = 0;
    virtual void ClearRequests() = 0;
    /// The whole tree as JSON (null when empty).
    virtual nlohmann::json DumpTree() = 0;
    /// Replaces the whole tree, bypassing the rules; false when the value is refused.
    virtual bool SetTree(const nlohmann::json& tree) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    /// Builds the backend named by settings["firebase"] (see docs/BACKEND.md); `dataDir` holds its files and
    /// `remoteConfigFile` the local remote configuration. Never fails: a bad setting shows at the dependency check.
    static std::unique_ptr<Backend> Create(const nlohmann::json& settings, const std::string& dataDir,
                                           const std::string& remoteConfigFile);

    /// "local" or "rest".
    virtual std::string Kind() const = 0;

    /// Checks the backend's set-up; `onWorker` runs on the worker thread with the answer.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onWorker) = 0;

    /// Signs in anonymously, reusing the account kept in the data folder; the result is the user id.
    virtual Task<std::string> SignInAnonymouslyAsync() = 0;
    /// The signed-in user's id; "" when none. Any thread.
    virtual std::string CurrentUserId() const = 0;

    /// Local persistence switch; the platform keeps no local copy, so this only records the call.
    void SetPersistenceEnabled(bool enabled) { persistence_ = enabled; }
    /// The root of the tree.
    DatabaseReference RootReference() { return DatabaseReference(this, {}); }
    /// The node at `path` ("a/b"); "" (or only slashes) is the root.
    DatabaseReference GetReference(const std::string& path) {
        return path.find_first_not_of('/') == std::string::npos ? RootReference() : RootReference().Child(path);
    }
    /// The database's address, for log lines.
    virtual std::string DatabaseUrl() const = 0;

    /// Calls the callable function `name` with `data`; the result is the function's answer.
    virtual Task<nlohmann::json> CallFunctionAsync(const std::string& name,
                                                   const nlohmann::json& data = nullptr) = 0;

    /// Fetches the remote configuration with no cache age.
    virtual Task<Nothing> FetchRemoteConfigAsync() = 0;
    /// Makes the fetched values the active ones; true when they changed.
    virtual Task<bool> ActivateRemoteConfigAsync() = 0;
    /// The active value of `key` as text; "" when absent. Any thread.
    virtual std::string GetRemoteConfigValue(const std::string& key) const = 0;

    /// Adds a handler for a new messaging token; runs on the worker thread.
    virtual void SubscribeTokenReceived(std::function<void(const std::string& token)> handler) = 0;
    /// Adds a handler for a received message; runs on the worker thread.
    virtual void SubscribeMessageReceived(std::function<void(const nlohmann::json& message)> handler) = 0;

    /// Records an analytics event: one JSON line appended to analytics_events.jsonl in the data folder.
    virtual void LogEvent(const std::string& name, const nlohmann::json& parameters = nlohmann::json::object()) = 0;

    /// Whether the backend is reachable: the local one unless its offline hook is on; the REST one
    /// as its latest request found it (true until a request fails to connect).
    virtual bool IsReachable() const = 0;

    /// Publishes finished answers to the main thread; call once per frame on the main thread.
    virtual void Pump() = 0;

    /// The local backend's test hooks; nullptr for REST.
    virtual TestHooks* Hooks() { return nullptr; }

protected:
    friend class DatabaseReference;
    virtual Task<Snapshot> ReadNode(const std::vector<std::string>& keys) = 0;
    virtual Task<Nothing> SetNode(const std::vector<std::string>& keys, const nlohmann::json& value) = 0;
    virtual Task<Nothing> UpdateNode(const std::vector<std::string>& keys, const nlohmann::json& children) = 0;
    virtual Task<bool> SetNodeIfAbsent(const std::vector<std::string>& keys, const nlohmann::json& value) = 0;
    /// See DatabaseReference::RunTransactionAsync; `attempts` is at least 1.
    virtual Task<bool> RunTransaction(const std::vector<std::string>& keys, TransactionUpdate update, int attempts) = 0;

    bool persistence_ = true;
};

} // namespace mb::firebase
