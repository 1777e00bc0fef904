// The command line of the game: windowed or headless, and what a test may set from outside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Options {
    bool headless = false;
    bool drawEveryFrame = false;         // headless: draw frames nobody looks at too (tests, benchmarks)
    std::filesystem::path dataDir;       // empty: the per-user folder
    std::filesystem::path settingsFile;  // empty: settings.json in the data folder, if any
    std::filesystem::path assetsDir;     // empty: the assets the build knows
    std::string lang;                    // a device locale such as ko_KR; empty: the machine's
    std::optional<uint64_t> seed;        // fixes every random draw of the run
    std::vector<std::pair<std::string, std::string>> switches;
    std::optional<std::string> platform; // "editor" (development machine) or "android"
    int width = 540;
    int height = 960;
    bool help = false;
};

/// Parses argv; false with a message for anything it does not understand.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

/// The usage text.
const char* UsageText();
