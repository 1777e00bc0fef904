// Attribution events as JSON lines, a file per service. Each line is one O_APPEND write, so lines
// written from several threads interleave whole.
#include "platform/sdk/Attribution.h"

#include <type_traits>

namespace mb::sdk {

std::string Attribution::FileNameFor(const std::string& service) {
    std::string name;
    for (const char c : service) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : alnum ? c : '_';
    }
    return name + "_events.jsonl";
}

Attribution::Attribution(std::string service, const std::filesystem::path& dataFolder)
    : service_(std::move(service)), log_(dataFolder / FileNameFor(service_)) {}

bool Attribution::SendEvent(const std::string& name, const std::map<std::string, std::optional<std::string>>& values) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        fields[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    }
    return log_.Append({{"service", service_}, {"event", name}, {"values", std::move(fields)}});
}

namespace {

nlohmann::json Typed(const std::map<std::string, Attribution::Value>& attributes) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [key, value] : attributes) {
        fields[key] = std::visit(
            [](const auto& v) -> nlohmann::json {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return nullptr;
                else return v;
            },
            value);
    }
    return fields;
}

} // namespace

bool Attribution::SendEventWithAttributes(const std::string& name, const std::map<std::string, Value>& attributes) {
    return log_.Append({{"service", service_}, {"event", name}, {"values", Typed(attributes)}});
}

bool Attribution::TrackEvent(const std::string& category, const std::string& action, const std::string& label,
                             double value, const nlohmann::json& semanticAttributes,
                             const std::map<std::string, Value>& customAttributes) {
    return log_.Append({{"service", service_},
                        {"event", category},
                        {"action", action},
                        {"label", label},
                        {"value", value},
                        {"semantic", semanticAttributes},
                        {"values", Typed(customAttributes)}});
}

bool Attribution::LogAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                               const std::string& currency, double revenue,
                               const std::map<std::string, std::string>& additionalParameters) {
    return log_.Append({{"service", service_},
                        {"call", "logAdRevenue"},
                        {"monetizationNetwork", monetizationNetwork},
                        {"mediationNetwork", mediationNetwork},
                        {"currency", currency},
                        {"revenue", revenue},
                        {"values", additionalParameters}});
}

bool Attribution::SetIsDebug(bool debug) { return log_.Append({{"service", service_}, {"call", "setIsDebug"}, {"debug", debug}}); }

bool Attribution::InitSdk(const std::string& devKey, const std::string& appId) {
    return log_.Append({{"service", service_}, {"call", "initSDK"}, {"devKeyLength", devKey.size()}, {"appId", appId}});
}

bool Attribution::SetUser(const std::string& id, const std::map<std::string, std::string>& alias) {
    return log_.Append({{"service", service_}, {"call", "setUser"}, {"id", id}, {"alias", alias}});
}

bool Attribution::StartSdk() { return log_.Append({{"service", service_}, {"call", "startSDK"}}); }

} // namespace mb::sdk
