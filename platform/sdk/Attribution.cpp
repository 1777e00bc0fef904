// Attribution events as JSON lines. Several services may share the file: each line is one
// O_APPEND write, so their lines interleave whole.
#include "platform/sdk/Attribution.h"

#include <type_traits>

namespace mb::sdk {

Attribution::Attribution(std::string service, const std::filesystem::path& dataFolder)
    : service_(std::move(service)), log_(dataFolder / kFileName) {}

bool Attribution::SendEvent(const std::string& name, const std::map<std::string, std::optional<std::string>>& values) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        fields[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    }
    return log_.Append({{"service", service_}, {"event", name}, {"values", std::move(fields)}});
}

bool Attribution::SendEventWithAttributes(const std::string& name, const std::map<std::string, Value>& attributes) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [key, value] : attributes) {
        fields[key] = std::visit(
            [](const auto& v) -> nlohmann::json {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) return nullptr;
                else return v;
            },
            value);
    }
    return log_.Append({{"service", service_}, {"event", name}, {"values", std::move(fields)}});
}

} // namespace mb::sdk
