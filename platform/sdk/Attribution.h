// The attribution service stand-in: named events with their values, appended as JSON lines to
// "attribution_events.jsonl" in the data folder, one line per event:
// {"service": ..., "event": name, "values": {key: text, integer or null}}.
#pragma once

#include "platform/sdk/EventLog.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace mb::sdk {

/// One attribution service ("AppsFlyer", "Airbridge", ...) writing to the shared event file.
class Attribution {
public:
    /// The file name in the data folder.
    static constexpr const char* kFileName = "attribution_events.jsonl";

    /// A service named `service` writing under `dataFolder`.
    Attribution(std::string service, const std::filesystem::path& dataFolder);

    /// A custom attribute's value, kept in its own type: none, a text or an integer.
    using Value = std::variant<std::monostate, std::string, std::int64_t>;

    /// Records one event; an absent value is written as null. Any thread; false when the line could not be written.
    bool SendEvent(const std::string& name, const std::map<std::string, std::optional<std::string>>& values);
    /// Records one event whose custom attributes keep their types (an integer goes out as a
    /// number, not as its digits). Any thread; false when the line could not be written.
    bool SendEventWithAttributes(const std::string& name, const std::map<std::string, Value>& attributes);

    const std::string& Service() const { return service_; }

private:
    std::string service_;
    EventLog log_;
};

} // namespace mb::sdk
