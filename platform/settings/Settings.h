// The settings file: addresses, keys, store links and tuning values, read once at start from
// a JSON file the app chooses (--settings FILE, else settings.json in the data folder, else
// none). Values are read by dotted path ("firebase.databaseUrl") with a default for a missing
// key or a value of another type. No value is ever logged: some of them are keys.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace mb::settings {

/// One set of settings, read-only once loaded: any thread may read it.
class Settings {
public:
    /// Empty settings: every getter gives its default.
    Settings() = default;
    Settings(Settings&& other) noexcept;
    Settings& operator=(Settings&& other) noexcept;

    /// Reads `file`; a missing, unreadable or malformed file logs one error and gives empty settings.
    static Settings FromFile(const std::filesystem::path& file);
    /// Parses JSON text; `source` names it in the error line. The top level must be an object.
    static Settings FromText(std::string_view text, std::string_view source = "settings");

    /// The settings the app installed at start (empty until then).
    static const Settings& Current();
    /// Installs the run's settings; main thread, before any worker thread reads them.
    static void SetCurrent(Settings settings);

    /// The text at `path`, or `fallback` when it is missing or not a string.
    std::string GetString(std::string_view path, std::string_view fallback = {}) const;
    /// The integer at `path`, or `fallback` when it is missing, not an integer or out of range.
    int GetInt(std::string_view path, int fallback = 0) const;
    /// The number at `path` (integers too), or `fallback` when it is missing or not a number.
    double GetDouble(std::string_view path, double fallback = 0.0) const;
    /// The boolean at `path`, or `fallback` when it is missing or not true/false.
    bool GetBool(std::string_view path, bool fallback = false) const;
    /// The object at `path`, or an empty object when it is missing or (with one warning) of another type.
    nlohmann::json GetObject(std::string_view path) const;
    /// The raw JSON at `path` (a subtree), or null when it is missing.
    nlohmann::json GetJson(std::string_view path) const;
    /// True when `path` names a value of any type.
    bool Has(std::string_view path) const { return Find(path) != nullptr; }

    /// True when nothing was loaded.
    bool Empty() const { return !root_.is_object() || root_.empty(); }

private:
    explicit Settings(nlohmann::json root) : root_(std::move(root)) {}
    const nlohmann::json* Find(std::string_view path) const;
    /// Find, warning once when the path runs through a value that is not an object.
    const nlohmann::json* Lookup(std::string_view path) const;
    void WarnWrongType(std::string_view path, const char* wanted) const;

    nlohmann::json root_ = nlohmann::json::object();
    mutable std::mutex warnedMutex_;
    mutable std::set<std::string, std::less<>> warned_;
};

} // namespace mb::settings
