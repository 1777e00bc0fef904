// Picks the backend named by the settings (see Backend.h and docs/BACKEND.md).
#include "platform/firebase/Backend.h"

#include "platform/firebase/LocalClient.h"
#include "platform/firebase/RestClient.h"
#include "platform/log/Log.h"

namespace mb::firebase {

std::unique_ptr<Backend> Backend::Create(const nlohmann::json& settings, const std::string& dataDir,
                                         const std::string& remoteConfigFile) {
    const bool given = settings.is_object() && settings.contains("firebase") && !settings["firebase"].is_null();
    nlohmann::json f = given && settings["firebase"].is_object() ? settings["firebase"] : nlohmann::json::object();
    if (given && !settings["firebase"].is_object()) log::Warning("firebase: the setting firebase is not an object; using the local backend");
    std::string mode = f.contains("mode") && f["mode"].is_string() ? f["mode"].get<std::string>() : "";
    if (mode.empty()) mode = f.contains("projectId") || f.contains("databaseUrl") ? "rest" : "local";
    if (mode == "rest") {
        log::Info("firebase: REST backend at " + log::Address(RestSettings::FromJson(f).databaseUrl));
        return std::make_unique<RestClient>(RestSettings::FromJson(f), dataDir);
    }
    if (mode != "local") log::Warning("firebase: unknown mode \"" + mode + "\"; using the local backend");
    bool enforce = !(f.contains("enforceRules") && f["enforceRules"].is_boolean() && !f["enforceRules"].get<bool>());
    log::Info(std::string("firebase: local backend in ") + dataDir + (enforce ? "" : " (rules off)"));
    // A local run's settings may name remote values of their own (a map of key -> text).
    nlohmann::json overrides = f.contains("remoteConfig") ? f["remoteConfig"] : nlohmann::json();
    if (!overrides.is_null() && !overrides.is_object()) {
        log::Warning("firebase: the setting firebase.remoteConfig is not an object; it is left out");
        overrides = nullptr;
    }
    return std::make_unique<LocalClient>(dataDir, remoteConfigFile, enforce, overrides);
}

} // namespace mb::firebase
