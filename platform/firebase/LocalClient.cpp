// The embedded local backend (see LocalClient.h). Requests run on the worker during Pump();
// each is checked against the offline and fail-next hooks, then handed to the shared core.
#include "platform/firebase/LocalClient.h"

#include "platform/firebase/AccountFile.h"
#include "platform/firebase/core/Sha256.h"
#include "platform/firebase/core/TreePath.h"
#include "platform/log/Log.h"

namespace mb::firebase {

using nlohmann::json;

bool GlobMatch(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

LocalClient::LocalClient(const std::string& dataDir, const std::string& remoteConfigFile, bool enforceRules,
                         const nlohmann::json& remoteConfigOverrides)
    : ClientBase(/*staged=*/true),
      dataDir_(dataDir),
      installations_(dataDir + "/backend_installations.json", 7 * 24 * 3600) {
    core::CoreOptions options;
    options.databaseFile = dataDir + "/backend.sqlite";
    options.remoteConfigFile = remoteConfigFile;
    options.enforceRules = enforceRules;
    options.remoteConfigOverrides = remoteConfigOverrides;
    core_ = core::LocalCore::Open(options, &openError_);
}

LocalClient::~LocalClient() { StopWorker(); }

bool LocalClient::Issue(const std::string& verb, const std::string& target) {
    std::lock_guard lock(mutex_);
    requests_.push_back(verb + " " + target);
    for (auto& rule : failRules_) {
        if (rule.count > 0 && GlobMatch(rule.pattern, target)) {
            --rule.count;
            return true;
        }
    }
    return false;
}

std::string LocalClient::Refusal(bool injected, const std::string& target) const {
    std::string why;
    if (offline_) {
        why = "backend unreachable (offline)";
    } else if (injected) {
        why = "injected failure";
    } else if (!core_) {
        why = "local backend unavailable: " + openError_;
    }
    if (!why.empty()) log::Warning("firebase: local request " + target + " failed: " + why);
    return why;
}

void LocalClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onWorker) {
    Enqueue([this, onWorker = std::move(onWorker)] {
        if (!core_) log::Error("firebase: local backend cannot open its store: " + openError_);
        onWorker(core_ ? DependencyStatus::Available : DependencyStatus::Unavailable);
    });
}

Task<std::string> LocalClient::SignInAnonymouslyAsync() {
    auto task = NewTask<std::string>();
    bool injected = Issue("SIGNIN", "auth/signUp");
    Enqueue([this, task, injected] {
        std::string why = Refusal(injected, "auth/signUp");
        if (!why.empty()) return FailTask(task.State(), why);
        const std::string file = dataDir_ + "/firebase_account.json";
        json account = LoadAccountFile(file);
        core::Outcome session;
        if (account.value("refreshToken", "") != "") session = core_->Refresh(account.value("refreshToken", ""));
        if (!session.Ok() || session.value.is_null()) session = core_->SignUp();
        if (!session.Ok()) return FailTask(task.State(), session.error);
        std::string uid = session.value.value("uid", "");
        account["userId"] = uid;
        account["refreshToken"] = session.value.value("refreshToken", "");
        if (!SaveAccountFile(file, account)) log::Warning("firebase: cannot keep the account in " + file);
        {
            std::lock_guard lock(mutex_);
            uid_ = uid;
        }
        Succeed(task, uid);
    });
    return task;
}

std::string LocalClient::CurrentUserId() const {
    std::lock_guard lock(mutex_);
    return uid_;
}

Task<Snapshot> LocalClient::ReadNode(const std::vector<std::string>& keys) {
    auto task = NewTask<Snapshot>();
    std::string target = core::JoinPath(keys);
    bool injected = Issue("GET", target);
    Enqueue([this, task, keys, target, injected] {
        std::string why = Refusal(injected, target);
        if (!why.empty()) return FailTask(task.State(), why);
        auto outcome = core_->Read(CurrentUserId(), keys);
        if (!outcome.Ok()) return FailTask(task.State(), outcome.error);
        Succeed(task, Snapshot(keys.empty() ? "" : keys.back(), std::move(outcome.value)));
    });
    return task;
}

Task<Nothing> LocalClient::SetNode(const std::vector<std::string>& keys, const json& value) {
    auto task = NewTask<Nothing>();
    std::string target = core::JoinPath(keys);
    bool injected = Issue(value.is_null() ? "REMOVE" : "SET", target);
    Enqueue([this, task, keys, value, target, injected] {
        std::string why = Refusal(injected, target);
        if (!why.empty()) return FailTask(task.State(), why);
        auto outcome = core_->Set(CurrentUserId(), keys, value);
        if (!outcome.Ok()) return FailTask(task.State(), outcome.error);
        Succeed(task, Nothing{});
    });
    return task;
}

Task<Nothing> LocalClient::UpdateNode(const std::vector<std::string>& keys, const json& children) {
    auto task = NewTask<Nothing>();
    std::string target = core::JoinPath(keys);
    bool injected = Issue("UPDATE", target);
    Enqueue([this, task, keys, children, target, injected] {
        std::string why = Refusal(injected, target);
        if (!why.empty()) return FailTask(task.State(), why);
        auto outcome = core_->Update(CurrentUserId(), keys, children);
        if (!outcome.Ok()) return FailTask(task.State(), outcome.error);
        Succeed(task, Nothing{});
    });
    return task;
}

Task<bool> LocalClient::SetNodeIfAbsent(const std::vector<std::string>& keys, const json& value) {
    auto task = NewTask<bool>();
    std::string target = core::JoinPath(keys);
    bool injected = Issue("SETIFABSENT", target);
    Enqueue([this, task, keys, value, target, injected] {
        std::string why = Refusal(injected, target);
        if (!why.empty()) return FailTask(task.State(), why);
        auto outcome = core_->CreateIfAbsent(CurrentUserId(), keys, value);
        if (!outcome.Ok()) return FailTask(task.State(), outcome.error);
        Succeed(task, outcome.value.get<bool>());
    });
    return task;
}

Task<bool> LocalClient::RunTransaction(const std::vector<std::string>& keys, TransactionUpdate update, int attempts) {
    auto task = NewTask<bool>();
    std::string target = core::JoinPath(keys);
    // One entry and one fail-next claim for the whole read-update-write loop.
    bool injected = Issue("TXN", target);
    Enqueue([this, task, keys, update = std::move(update), attempts, target, injected] {
        std::string why = Refusal(injected, target);
        if (!why.empty()) return FailTask(task.State(), why);
        const std::string uid = CurrentUserId();
        core::Outcome read;
        bool known = false;  // the last refusal already told the newer value and etag
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (!known) read = core_->Read(uid, keys);
            known = false;
            if (!read.Ok()) return FailTask(task.State(), read.error);
            std::optional<json> next;
            if (!RunUpdate(update, read.value, &next, &why)) return FailTask(task.State(), why);
            if (!next) return Succeed(task, false);
            core::Outcome written = core_->Set(uid, keys, *next, &read.etag);
            if (written.Ok()) return Succeed(task, true);
            if (written.status != core::Status::PreconditionFailed) return FailTask(task.State(), written.error);
            // Another writer got there first; the refusal carries its value when we may read the node.
            if (!written.etag.empty()) {
                read = std::move(written);
                read.status = core::Status::Ok;
                known = true;
            }
        }
        Succeed(task, false);
    });
    return task;
}

Task<json> LocalClient::CallFunctionAsync(const std::string& name, const json& data) {
    auto task = NewTask<json>();
    std::string target = "functions/" + name;
    bool injected = Issue("CALL", target);
    Enqueue([this, task, name, data, target, injected] {
        std::string why = Refusal(injected, target);
        if (!why.empty()) return FailTask(task.State(), why);
        auto outcome = core_->CallFunction(CurrentUserId(), name, data);
        if (!outcome.Ok()) return FailTask(task.State(), outcome.error);
        Succeed(task, std::move(outcome.value));
    });
    return task;
}

std::string LocalClient::LiveInstallation(json* kept) {
    const std::string file = dataDir_ + "/firebase_installation.json";
    *kept = LoadAccountFile(file);
    const std::string fid = kept->value("fid", "");
    core::Outcome issued;
    if (!core::IsValidInstallationId(fid) || kept->value("refreshToken", "") == "") {
        issued = installations_.Create(core::NewInstallationId(), "local");
    } else if (!installations_.Verify(fid, kept->value("authToken", ""))) {
        issued = installations_.Generate(fid, kept->value("refreshToken", ""));
        if (issued.status == core::Status::Unauthenticated) issued = installations_.Create(fid, "local");
    } else {
        return "";
    }
    if (!issued.Ok()) return issued.error;
    (*kept)["fid"] = issued.value["fid"];
    if (issued.value.contains("refreshToken")) (*kept)["refreshToken"] = issued.value["refreshToken"];
    (*kept)["authToken"] = issued.value["token"];
    if (!SaveAccountFile(file, *kept)) log::Warning("firebase: cannot keep the installation in " + file);
    return "";
}

Task<Nothing> LocalClient::FetchRemoteConfigAsync() {
    auto task = NewTask<Nothing>();
    bool injected = Issue("FETCH", "remoteconfig/fetch");
    Enqueue([this, task, injected] {
        std::string why = Refusal(injected, "remoteconfig/fetch");
        if (!why.empty()) return FailTask(task.State(), why);
        json installation;
        why = LiveInstallation(&installation);
        if (why.empty() && !installations_.Verify(installation["fid"], installation["authToken"])) {
            why = "the installation token was refused";
        }
        if (!why.empty()) {
            log::Error("firebase: remote configuration fetch failed: " + why);
            return FailTask(task.State(), why);
        }
        auto outcome = core_->RemoteConfig();
        if (!outcome.Ok()) {
            log::Error("firebase: " + outcome.error);
            return FailTask(task.State(), outcome.error);
        }
        StoreFetchedConfig(outcome.value);
        Succeed(task, Nothing{});
    });
    return task;
}

void LocalClient::SubscribeTokenReceived(std::function<void(const std::string&)> handler) {
    bool raise = false;
    {
        std::lock_guard lock(mutex_);
        tokenHandlers_.push_back(std::move(handler));
        raise = !tokenRaised_;
        tokenRaised_ = true;
    }
    if (!raise) return;
    Enqueue([this] {
        std::string token = "local-" + core::RandomToken(32);
        std::vector<std::function<void(const std::string&)>> handlers;
        {
            std::lock_guard lock(mutex_);
            handlers = tokenHandlers_;
        }
        for (auto& h : handlers) h(token);
    });
}

void LocalClient::SubscribeMessageReceived(std::function<void(const json&)> handler) {
    std::lock_guard lock(mutex_);
    messageHandlers_.push_back(std::move(handler));
}

void LocalClient::LogEvent(const std::string& name, const json& parameters) {
    json line = {{"name", name}, {"params", parameters}};
    Enqueue([this, line] {
        const std::string file = dataDir_ + "/analytics_events.jsonl";
        if (!AppendLine(file, line.dump(-1, ' ', false, json::error_handler_t::replace))) log::Warning("firebase: cannot append an event to " + file);
    });
}

void LocalClient::FailNext(const std::string& pattern, int count) {
    std::lock_guard lock(mutex_);
    failRules_.push_back({pattern, count});
}

std::vector<std::string> LocalClient::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalClient::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

json LocalClient::DumpTree() { return core_ ? core_->Dump() : json(); }

bool LocalClient::SetTree(const json& tree) {
    std::string error;
    if (!core_ || !core_->Replace(tree, &error)) {
        log::Warning("firebase: the tree was not replaced: " + (core_ ? error : openError_));
        return false;
    }
    return true;
}

} // namespace mb::firebase
