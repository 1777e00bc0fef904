// A whole run headless in this process for the online account: frames until a condition holds,
// every log line kept, and the local backend's tree and requests at hand.
#pragma once

#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_FirebaseController.h"

#include <functional>
#include <string>
#include <vector>

/// True when `text` is `prefix` followed by exactly `length` characters of the generated names' alphabet.
inline bool IsGenerated(const std::string& text, const std::string& prefix, size_t length) {
    if (text.size() != prefix.size() + length || text.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < text.size(); ++i)
        if (!((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= '2' && text[i] <= '7'))) return false;
    return true;
}

class AccountFixture : public DriverFixture {
protected:
    /// Runs one frame at a time until `done(state)` holds; the frames it took, -1 when it never did.
    int FramesUntil(const std::function<bool(const nlohmann::json&)>& done, int limit = 1200) {
        for (int n = 1; n <= limit; ++n) {
            Frames(1);
            last = Observe();
            if (done(last)) return n;
        }
        return -1;
    }
    /// The state, with its log lines added to `logs`.
    nlohmann::json Observe() {
        nlohmann::json state = State();
        for (const auto& line : state["log"]) logs.push_back(line["text"].get<std::string>());
        return state;
    }
    static bool InGame(const nlohmann::json& s) {
        return s["activeScene"] == "Scene_Game" && s["panels"].is_object() && !Showing(s, "panel_Loading");
    }
    static bool Showing(const nlohmann::json& s, const std::string& object) { return Has(s["objects"], object); }
    int CountLogs(const std::string& text) const {
        int n = 0;
        for (const auto& line : logs) n += line == text;
        return n;
    }
    bool LoggedStartingWith(const std::string& prefix) const {
        for (const auto& line : logs)
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    }
    /// Position of the first log line equal to `text`, -1 when absent.
    int LogIndex(const std::string& text) const {
        for (size_t i = 0; i < logs.size(); ++i)
            if (logs[i] == text) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> Requests() {
        return Send({{"op", "backend"}})["requests"].get<std::vector<std::string>>();
    }
    nlohmann::json Tree() { return Observe()["database"]; }
    CS_FirebaseController& Controller() { return *CS_FirebaseController::FirebaseController; }

    nlohmann::json last;
    std::vector<std::string> logs;
};
