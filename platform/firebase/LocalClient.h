// The embedded local backend: the game's tree, accounts, callable functions and remote
// configuration served in-process from the shared core, with the test hooks of the headless driver.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/firebase/ClientBase.h"
#include "platform/firebase/core/Installations.h"
#include "platform/firebase/core/LocalCore.h"

namespace mb::firebase {

class LocalClient final : public ClientBase, public TestHooks {
public:
    /// `remoteConfigOverrides` (key -> value) replace the file's values at every fetch.
    LocalClient(const std::string& dataDir, const std::string& remoteConfigFile, bool enforceRules,
                const nlohmann::json& remoteConfigOverrides = nullptr);
    ~LocalClient() override;

    std::string Kind() const override { return "local"; }
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onWorker) override;
    Task<std::string> SignInAnonymouslyAsync() override;
    std::string CurrentUserId() const override;
    std::string DatabaseUrl() const override { return "local:"; }
    Task<nlohmann::json> CallFunctionAsync(const std::string& name, const nlohmann::json& data) override;
    Task<Nothing> FetchRemoteConfigAsync() override;
    void SubscribeTokenReceived(std::function<void(const std::string&)> handler) override;
    void SubscribeMessageReceived(std::function<void(const nlohmann::json&)> handler) override;
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override;
    bool IsReachable() const override { return !offline_.load(); }
    TestHooks* Hooks() override { return this; }

    void SetOffline(bool offline) override { offline_ = offline; }
    void FailNext(const std::string& pattern, int count) override;
    void DelayAnswers(int pumps) override { SetAnswerDelay(pumps); }
    std::vector<std::string> Requests() const override;
    void ClearRequests() override;
    nlohmann::json DumpTree() override;
    bool SetTree(const nlohmann::json& tree) override;

protected:
    Task<Snapshot> ReadNode(const std::vector<std::string>& keys) override;
    Task<Nothing> SetNode(const std::vector<std::string>& keys, const nlohmann::json& value) override;
    Task<Nothing> UpdateNode(const std::vector<std::string>& keys, const nlohmann::json& children) override;
    Task<bool> SetNodeIfAbsent(const std::vector<std::string>& keys, const nlohmann::json& value) override;
    Task<bool> RunTransaction(const std::vector<std::string>& keys, TransactionUpdate update, int attempts) override;

private:
    /// Records the request and tells whether a fail-next rule claims it.
    bool Issue(const std::string& verb, const std::string& target);
    /// The error that stops a request at run time, or "" to go ahead.
    std::string Refusal(bool injected, const std::string& target) const;
    /// The kept installation with a live token, registered or renewed as the REST client would; "" or why not.
    std::string LiveInstallation(nlohmann::json* kept);

    struct FailRule {
        std::string pattern;
        int count;
    };

    std::string dataDir_;
    std::string openError_;
    std::unique_ptr<core::LocalCore> core_;
    core::InstallationRegistry installations_;
    std::atomic<bool> offline_{false};
    mutable std::mutex mutex_;
    std::string uid_;
    std::vector<FailRule> failRules_;
    std::vector<std::string> requests_;
    std::vector<std::function<void(const std::string&)>> tokenHandlers_;
    std::vector<std::function<void(const nlohmann::json&)>> messageHandlers_;
    bool tokenRaised_ = false;
};

/// True when `text` matches `pattern`, where '*' matches any run of characters.
bool GlobMatch(const std::string& pattern, const std::string& text);

} // namespace mb::firebase
