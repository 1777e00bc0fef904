// The REST client: the realtime database's REST protocol, Identity Toolkit anonymous sign-up, the
// secure-token refresh, callable functions, app installations and the Remote Config client fetch, over libcurl with
// TLS verification on. Every base address is a setting, so the same client talks to the service,
// its local emulators or our loopback server.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/firebase/ClientBase.h"
#include "platform/log/Log.h"

namespace mb::firebase {

struct RestSettings {
    std::string databaseUrl, apiKey, authUrl, secureTokenUrl, functionsUrl, remoteConfigUrl, installationsUrl, projectId,
        appId;
    long timeoutMs = 10000;
    long connectTimeoutMs = 5000;
    std::string caFile;  ///< extra CA bundle; "" uses the system's
    /// The first required setting that is missing, or "".
    std::string Missing() const;
    static RestSettings FromJson(const nlohmann::json& firebase);
};

class RestClient final : public ClientBase {
public:
    RestClient(RestSettings settings, const std::string& dataDir);
    ~RestClient() override;

    std::string Kind() const override { return "rest"; }
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onWorker) override;
    Task<std::string> SignInAnonymouslyAsync() override;
    std::string CurrentUserId() const override;
    std::string DatabaseUrl() const override { return log::Address(settings_.databaseUrl); }
    Task<nlohmann::json> CallFunctionAsync(const std::string& name, const nlohmann::json& data) override;
    Task<Nothing> FetchRemoteConfigAsync() override;
    void SubscribeTokenReceived(std::function<void(const std::string&)> handler) override;
    void SubscribeMessageReceived(std::function<void(const nlohmann::json&)> handler) override;
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override;
    bool IsReachable() const override { return reachable_.load(); }

protected:
    Task<Snapshot> ReadNode(const std::vector<std::string>& keys) override;
    Task<Nothing> SetNode(const std::vector<std::string>& keys, const nlohmann::json& value) override;
    Task<Nothing> UpdateNode(const std::vector<std::string>& keys, const nlohmann::json& children) override;
    Task<bool> SetNodeIfAbsent(const std::vector<std::string>& keys, const nlohmann::json& value) override;
    Task<bool> RunTransaction(const std::vector<std::string>& keys, TransactionUpdate update, int attempts) override;

private:
    struct Http;
    struct Response {
        long status = 0;
        std::string body;
        std::map<std::string, std::string> headers;  // lower-case names
        std::string transportError;
        nlohmann::json json;                         // the parsed body; discarded when not JSON
    };
    enum class Refreshed { Ok, Rejected, Failed };

    Response Send(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                  const std::string* body);
    /// "" when the answer is a usable JSON answer with status 2xx (or one listed in `alsoOk`), else why not; logs it.
    std::string Problem(const std::string& method, const std::string& url, const Response& r,
                        std::initializer_list<long> alsoOk = {});
    Response Authorized(const std::string& method, const std::function<std::string(const std::string&)>& url,
                        const std::vector<std::string>& headers, const std::string* body, bool bearer);
    Refreshed RefreshIdToken(std::string* why);
    bool AdoptSession(const std::string& uid, const std::string& idToken, const std::string& refreshToken,
                      const std::string& expiresIn);
    std::string NodeUrl(const std::vector<std::string>& keys, const std::string& idToken, bool silent = false) const;
    /// The kept installation with a live auth token, registering or renewing it as needed; false with `why`.
    bool LiveInstallation(nlohmann::json* kept, bool forceRefresh, std::string* why);
    bool CreateInstallation(nlohmann::json* kept, std::string* why);
    Refreshed RefreshInstallationToken(nlohmann::json* kept, std::string* why);

    RestSettings settings_;
    std::string dataDir_;
    std::string accountFile_;
    std::string installationFile_;               // id, refresh and auth token of this install (0600)
    std::unique_ptr<Http> http_;                 // worker only
    std::atomic<bool> reachable_{true};
    mutable std::mutex mutex_;
    std::string uid_;
    std::string idToken_, refreshToken_;         // worker only
    std::chrono::steady_clock::time_point expiresAt_{};
    std::vector<std::function<void(const std::string&)>> tokenHandlers_;
    std::vector<std::function<void(const nlohmann::json&)>> messageHandlers_;
};

} // namespace mb::firebase
