// The real game booted headless with store links in its settings, for the review prompt, the
// more-games popup and the in-app review: presses go through the driver's pointer at the rects
// the driver reports.
#pragma once

#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/device/Device.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/InAppReview.h"

#include <fstream>
#include <string>
#include <vector>

class ReviewFixture : public DriverFixture {
protected:
    static constexpr const char* kStore = "https://store.example/details?id=";
    static constexpr const char* kPromo = "https://store.example/details?id=com.example.vellox";

    /// The settings of the next boot; tests change them before booting.
    nlohmann::json settings = {{"links", {{"storeUrl", kStore}, {"crossPromoUrl", kPromo}}}};

    /// Boots with `settings` until the master scene's managers exist (the loading panel still shows).
    void BootMaster(std::vector<std::string> args = {}) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "review-settings.json";
        std::ofstream(file) << settings.dump();
        args.insert(args.begin(), {"--settings", file.string()});
        Start(args);
        Frames(5);
    }
    /// Boots with `settings` into the game scene, ready for a press.
    void BootGame() {
        BootMaster();
        for (int i = 0; i < 600 && !InGame(); ++i) Frames(1);
        ASSERT_TRUE(InGame()) << "the game scene never came up";
        Frames(2);
    }
    /// The play screen shows and takes presses, the fade over (read from the objects: a state
    /// would take the log).
    static bool InGame() {
        CS_SceneController* scenes = CS_SceneController::SceneController.get();
        auto hidden = [](const mb::engine::Ref<mb::engine::Object>& o) { return !o || !o->activeInHierarchy(); };
        return CS_PlayController::PlayController && scenes && hidden(scenes->panel_Loading) && hidden(scenes->image_FadeOut) &&
               Play().panel_Main && Play().panel_Main->activeInHierarchy();
    }
    static CS_PlayController& Play() { return *CS_PlayController::PlayController; }

    /// A press and release at the middle of `rect` (`{"x","y","w","h"}` in screen pixels).
    void Press(const nlohmann::json& rect) {
        ASSERT_TRUE(rect.is_object()) << "nothing to press: " << rect.dump();
        const int x = static_cast<int>(rect["x"].get<double>() + rect["w"].get<double>() / 2);
        const int y = static_cast<int>(rect["y"].get<double>() + rect["h"].get<double>() / 2);
        Send({{"op", "pointer"}, {"action", "down"}, {"x", x}, {"y", y}});
        Frames(1);
        Send({{"op", "pointer"}, {"action", "up"}, {"x", x}, {"y", y}});
        Frames(2);
    }
    nlohmann::json Review() { return State()["review"]; }
    void PressStar(int index) { Press(Review()["stars"][index]["rect"]); }

    /// Every address handed to the device so far.
    static std::vector<std::string> Links() {
        auto* opener = dynamic_cast<mb::device::RecordingUrlOpener*>(&mb::device::Device::Current().GetUrlOpener());
        return opener ? opener->Calls() : std::vector<std::string>{};
    }
    /// This application's store page as the settings above build it.
    static std::string StorePage() { return kStore + mb::device::Device::Current().PackageId(); }

    /// The lines of `state["log"]` at `level` whose text starts with `prefix`.
    static std::vector<std::string> Logged(const nlohmann::json& state, const std::string& level, const std::string& prefix) {
        std::vector<std::string> found;
        for (const auto& line : state["log"]) {
            const std::string text = line["text"];
            if (line["level"] == level && text.rfind(prefix, 0) == 0) found.push_back(text);
        }
        return found;
    }
    /// The calls the in-app review stand-in recorded, each "call" or "call:error".
    std::vector<std::string> ReviewCalls() const {
        std::vector<std::string> calls;
        for (const auto& line : mb::sdk::EventLog::ReadLines(folder / mb::sdk::ReviewManager::kFileName))
            calls.push_back(line["call"].get<std::string>() + (line.contains("error") ? ":" + line["error"].get<std::string>() : ""));
        return calls;
    }
};
