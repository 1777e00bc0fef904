// The attribution services' stand-in: what each service is sent, appended as JSON lines to a file
// of its own in the data folder ("appsflyer_events.jsonl", "airbridge_events.jsonl"), each line
// also naming its service:
//   an event:        {"service", "event": name, "values": {key: text, integer or null}}
//   a tracked event: {"service", "event": category, "action", "label", "value": number,
//                     "semantic": {...}, "values": {custom attributes}}
//   an ad revenue:   {"service", "call": "logAdRevenue", "monetizationNetwork", "mediationNetwork",
//                     "currency", "revenue": number, "values": {text: text}}
//   an SDK call:     {"service", "call": "setIsDebug" | "initSDK" | "startSDK" | "setUser", ...}
// No key is written: initSDK records only the developer key's length.
#pragma once

#include "platform/sdk/EventLog.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace mb::sdk {

/// One attribution service ("AppsFlyer", "Airbridge", ...) writing to its own event file.
class Attribution {
public:
    /// The service's file name in the data folder: its name in lower case, then "_events.jsonl".
    static std::string FileNameFor(const std::string& service);

    /// A service named `service` writing under `dataFolder`.
    Attribution(std::string service, const std::filesystem::path& dataFolder);

    /// A custom attribute's value, kept in its own type: none, a text or an integer.
    using Value = std::variant<std::monostate, std::string, std::int64_t>;

    /// Records one event; an absent value is written as null. Any thread; false when the line could not be written.
    bool SendEvent(const std::string& name, const std::map<std::string, std::optional<std::string>>& values);
    /// Records one event whose custom attributes keep their types (an integer goes out as a
    /// number, not as its digits). Any thread; false when the line could not be written.
    bool SendEventWithAttributes(const std::string& name, const std::map<std::string, Value>& attributes);

    /// Records a tracked event of `category` with its action, label, value, semantic and
    /// custom attributes (the latter keeping their types). Any thread.
    bool TrackEvent(const std::string& category, const std::string& action, const std::string& label, double value,
                    const nlohmann::json& semanticAttributes, const std::map<std::string, Value>& customAttributes);
    /// Records an ad-revenue report with its text-to-text additional parameters. Any thread.
    bool LogAdRevenue(const std::string& monetizationNetwork, const std::string& mediationNetwork,
                      const std::string& currency, double revenue,
                      const std::map<std::string, std::string>& additionalParameters);
    /// Sets the service's user: an id and text aliases (nothing else about the player). Any thread.
    bool SetUser(const std::string& id, const std::map<std::string, std::string>& alias);
    /// The SDK's own calls.
    bool SetIsDebug(bool debug);
    bool InitSdk(const std::string& devKey, const std::string& appId);
    bool StartSdk();

    const std::string& Service() const { return service_; }

private:
    std::string service_;
    EventLog log_;
};

} // namespace mb::sdk
