// A whole run driven in this process with a settings file of the test's own (the "sdk" section
// it needs), the logs collected across states and the stand-in SDKs' event files read back.
#pragma once

#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_GameInstance.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/EventLog.h"

#include <chrono>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

class AdsRun : public DriverFixture {
protected:
    /// Starts a run whose settings carry `sdk` as their "sdk" section.
    void StartWith(const nlohmann::json& sdk, std::vector<std::string> args = {}) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "test-settings.json";
        std::ofstream(file) << nlohmann::json{{"sdk", sdk}}.dump();
        args.insert(args.begin(), {"--settings", file.string()});
        Start(args);
    }
    /// Runs until the game scene is the active one; false when it never comes.
    bool UntilGame(int frames = 900) {
        for (int n = 0; n < frames; n += 10) {
            Frames(10);
            if (Look()["activeScene"] == "Scene_Game" && Look()["account"]["step"] == "game") {
                Frames(70);   // past the fade
                Look();
                return true;
            }
        }
        return false;
    }
    /// The state, its log lines kept in `logs`.
    nlohmann::json Look() {
        last = State();
        for (const auto& line : last["log"]) logs.push_back(line["text"].get<std::string>());
        return last;
    }
    int LogIndex(const std::string& text) const {
        for (size_t i = 0; i < logs.size(); ++i)
            if (logs[i] == text) return static_cast<int>(i);
        return -1;
    }
    int CountLogs(const std::string& text) const {
        int n = 0;
        for (const auto& line : logs) n += line == text;
        return n;
    }
    std::vector<nlohmann::json> Lines(const std::string& file) const {
        return mb::sdk::EventLog::ReadLines(folder / file);
    }
    /// Runs frames until `file` holds at least `count` lines (analytics writes on the backend's
    /// worker); gives up after a bound, leaving the check to the caller.
    void UntilLines(const std::string& file, size_t count) {
        for (int n = 0; n < 500 && Lines(file).size() < count; ++n) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    /// Lines of one attribution service's file.
    std::vector<nlohmann::json> ServiceLines(const std::string& service) const {
        return Lines(mb::sdk::Attribution::FileNameFor(service));
    }
    /// The "call" or "event" of each line, in order.
    static std::vector<std::string> Names(const std::vector<nlohmann::json>& lines) {
        std::vector<std::string> names;
        for (const auto& line : lines) names.push_back(line.contains("call") ? line["call"] : line["event"]);
        return names;
    }
    CS_AdsController& Ads() { return *CS_AdsController::AdsController; }
    CS_GameInstance& Root() { return *CS_GameInstance::GameInstance; }

    std::vector<std::string> logs;
    nlohmann::json last;
};
