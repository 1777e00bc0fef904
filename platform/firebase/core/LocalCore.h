// The local backend's core: the database tree with the service's semantics, anonymous accounts,
// the callable functions and the remote configuration, stored in one SQLite file. The in-process
// backend and the loopback server both stand on it, so they give the same answers.
// Thread-safe: every call takes the core's lock and runs as one SQLite transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb::firebase::core {

enum class Status { Ok, BadRequest, Unauthenticated, PermissionDenied, NotFound, PreconditionFailed, Internal };

/// The answer of one core call; `value` and `etag` as the call describes.
struct Outcome {
    Status status = Status::Ok;
    std::string error;
    nlohmann::json value;
    std::string etag;
    bool Ok() const { return status == Status::Ok; }
};

struct CoreOptions {
    std::string databaseFile;       ///< the SQLite file (created when missing)
    std::string remoteConfigFile;   ///< JSON object of key -> value, read at every fetch
    nlohmann::json remoteConfigOverrides;   ///< key -> value that replace the file's (settings of a local run)
    bool enforceRules = true;       ///< false for developer tools that write dummy rankings
    int64_t tokenLifetimeSeconds = 3600;
};

class LocalCore {
public:
    /// Opens or creates the store; nullptr with `error` set when the file cannot be used. A damaged
    /// store (not a database, failing its integrity check, a folder in its place) is logged, kept
    /// aside with its side files as "<file>.damaged[-N]" and replaced by a fresh one; when it
    /// cannot be kept aside it is left untouched and the core runs on an in-memory store.
    static std::unique_ptr<LocalCore> Open(const CoreOptions& options, std::string* error);
    ~LocalCore();
    LocalCore(const LocalCore&) = delete;
    LocalCore& operator=(const LocalCore&) = delete;

    /// Reads the node at `path` as `uid`; value null when absent; etag of the value.
    Outcome Read(const std::string& uid, const std::vector<std::string>& path);
    /// Replaces the subtree at `path` (null or {} deletes); with `ifMatch`, only when the current etag equals it
    /// (else PreconditionFailed with the current value and etag).
    Outcome Set(const std::string& uid, const std::vector<std::string>& path, const nlohmann::json& value,
                const std::string* ifMatch = nullptr);
    /// Sets each child of `children` (keys may be paths) under `path`, all or nothing.
    Outcome Update(const std::string& uid, const std::vector<std::string>& path, const nlohmann::json& children);
    /// Writes `value` only when nothing is stored at `path`; value true when written, false when present.
    Outcome CreateIfAbsent(const std::string& uid, const std::vector<std::string>& path, const nlohmann::json& value);

    /// A new anonymous account; value {"uid","idToken","refreshToken","expiresIn"}.
    Outcome SignUp();
    /// A fresh ID token for a refresh token; same value shape as SignUp; Unauthenticated when unknown.
    Outcome Refresh(const std::string& refreshToken);
    /// The user id an ID token belongs to, or "" when unknown or expired.
    std::string VerifyIdToken(const std::string& idToken);
    /// Forgets every ID token (tests: forces the refresh after a 401).
    void RevokeIdTokens();

    /// Runs a callable function as `uid`; value is its result.
    Outcome CallFunction(const std::string& uid, const std::string& name, const nlohmann::json& data);
    /// The remote configuration entries as key -> text.
    Outcome RemoteConfig();

    /// The whole tree as JSON (null when empty).
    nlohmann::json Dump();
    /// Replaces the whole tree, bypassing the rules; false with `error` when the value is refused.
    bool Replace(const nlohmann::json& tree, std::string* error);

    /// The etag that the REST protocol reports for a value ("null_etag" for an absent node).
    static std::string EtagOf(const nlohmann::json& value);
    bool RulesEnforced() const { return options_.enforceRules; }

private:
    explicit LocalCore(CoreOptions options);
    static std::unique_ptr<LocalCore> OpenInMemory(std::unique_ptr<LocalCore> core, std::string* error);
    struct Db;
    int OpenStore(const std::string& file, std::string* why, bool checkOnly = false);
    Outcome SetLocked(const std::string& uid, const std::vector<std::string>& path, nlohmann::json value,
                      const std::string* ifMatch, bool admin);
    nlohmann::json ReadLocked(const std::vector<std::string>& path);
    Outcome IssueSession(const std::string& uid, const std::string& refreshToken);

    CoreOptions options_;
    std::unique_ptr<Db> db_;
    std::mutex mutex_;
};

} // namespace mb::firebase::core
