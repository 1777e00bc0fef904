// Settings loading and lookups. The parse error line carries the position only: the parser's
// own message quotes the text around the fault, which may be a key.
#include "platform/settings/Settings.h"

#include "platform/log/Log.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace mb::settings {
namespace {

struct Position {
    std::size_t line = 1;
    std::size_t column = 1;
};

Position PositionOf(std::string_view text, std::size_t byte) {
    Position at;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

Settings& CurrentSlot() {
    static Settings settings;
    return settings;
}

} // namespace

Settings::Settings(Settings&& other) noexcept : root_(std::move(other.root_)) { other.root_ = nlohmann::json::object(); }

Settings& Settings::operator=(Settings&& other) noexcept {
    root_ = std::move(other.root_);
    other.root_ = nlohmann::json::object();
    std::lock_guard lock(warnedMutex_);
    warned_.clear();
    return *this;
}

Settings Settings::FromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        mb::log::Error("settings: cannot read " + file.string() + "; using empty settings");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromText(text.str(), file.string());
}

Settings Settings::FromText(std::string_view text, std::string_view source) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& error) {
        // error.byte counts from 1 and points just past the fault.
        const Position at = PositionOf(text, error.byte > 0 ? error.byte - 1 : 0);
        mb::log::Error("settings: " + std::string(source) + " is not valid JSON (line " + std::to_string(at.line) +
                       ", column " + std::to_string(at.column) + "); using empty settings");
        return {};
    }
    if (!root.is_object()) {
        mb::log::Error("settings: " + std::string(source) + " does not hold a JSON object; using empty settings");
        return {};
    }
    return Settings(std::move(root));
}

const Settings& Settings::Current() { return CurrentSlot(); }

void Settings::SetCurrent(Settings settings) { CurrentSlot() = std::move(settings); }

const nlohmann::json* Settings::Find(std::string_view path) const {
    const nlohmann::json* node = &root_;
    if (path.empty()) return node;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string_view key = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!node->is_object()) return nullptr;
        const auto found = node->find(key);
        if (found == node->end()) return nullptr;
        node = &*found;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
}

const nlohmann::json* Settings::Lookup(std::string_view path) const {
    const nlohmann::json* found = Find(path);
    if (found || path.empty()) return found;
    // A missing value is quiet, but a text or a number where a group of values belongs is a mistake.
    for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', dot + 1)) {
        const nlohmann::json* prefix = Find(path.substr(0, dot));
        if (!prefix) return nullptr;
        if (!prefix->is_object()) {
            WarnWrongType(path.substr(0, dot), "an object");
            return nullptr;
        }
    }
    return nullptr;
}

nlohmann::json Settings::GetObject(std::string_view path) const {
    const nlohmann::json* value = Lookup(path);
    if (!value) return nlohmann::json::object();
    if (!value->is_object()) {
        WarnWrongType(path, "an object");
        return nlohmann::json::object();
    }
    return *value;
}

void Settings::WarnWrongType(std::string_view path, const char* wanted) const {
    {
        std::lock_guard lock(warnedMutex_);
        if (!warned_.emplace(path).second) return;
    }
    mb::log::Warning("settings: " + std::string(path) + " is not " + wanted + "; using the default");
}

std::string Settings::GetString(std::string_view path, std::string_view fallback) const {
    const nlohmann::json* value = Lookup(path);
    if (!value) return std::string(fallback);
    if (!value->is_string()) {
        WarnWrongType(path, "a string");
        return std::string(fallback);
    }
    return value->get<std::string>();
}

int Settings::GetInt(std::string_view path, int fallback) const {
    const nlohmann::json* value = Lookup(path);
    if (!value) return fallback;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(number);
    } else if (value->is_number_integer()) {
        const auto number = value->get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    WarnWrongType(path, "an integer in range");
    return fallback;
}

double Settings::GetDouble(std::string_view path, double fallback) const {
    const nlohmann::json* value = Lookup(path);
    if (!value) return fallback;
    if (!value->is_number()) {
        WarnWrongType(path, "a number");
        return fallback;
    }
    return value->get<double>();
}

bool Settings::GetBool(std::string_view path, bool fallback) const {
    const nlohmann::json* value = Lookup(path);
    if (!value) return fallback;
    if (!value->is_boolean()) {
        WarnWrongType(path, "true or false");
        return fallback;
    }
    return value->get<bool>();
}

nlohmann::json Settings::GetJson(std::string_view path) const {
    const nlohmann::json* value = Find(path);
    return value ? *value : nlohmann::json();
}

} // namespace mb::settings
