// The real game booted headless for the developer tools: build switches and settings per run,
// presses on the developer buttons where a player's finger would land, and the outside
// services' record files.
#pragma once

#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class DevToolsRun : public DriverFixture {
protected:
    /// Starts the game with these build switches ("CheatMenuOn=true") and settings, and runs
    /// until the play screen shows with its fade over. `waitMs` sleeps after each frame, so
    /// that a REST backend's answers come in while the frames run.
    void Boot(const std::vector<std::string>& switches, const nlohmann::json& settings = nullptr, int waitMs = 0) {
        std::filesystem::create_directories(folder);
        // The ranking button then opens the panel at once.
        std::ofstream(folder / "UserData_Common.json") << R"({"b_NickName": true})";
        std::vector<std::string> args;
        if (!settings.is_null()) {
            std::ofstream(folder / "settings.json") << settings.dump();
        }
        for (const std::string& s : switches) {
            args.push_back("--switch");
            args.push_back(s);
        }
        Start(args);
        auto frame = [&] {
            Frames(1);
            if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        };
        for (int i = 0; i < 3000 && !(CS_PlayController::PlayController && StartupDone()); ++i) frame();
        ASSERT_TRUE(CS_PlayController::PlayController) << "the game scene never loaded";
        // The fade from black begins a frame after the load and covers the screen for presses.
        frame();
        frame();
        for (int i = 0; i < 300 && Fading(); ++i) frame();
        ASSERT_FALSE(Fading());
        Keep(State());
    }
    static bool StartupDone() {
        return CS_FirebaseController::FirebaseController && CS_FirebaseController::FirebaseController->StartupStep() == "game";
    }
    static bool Fading() {
        CS_SceneController* scenes = CS_SceneController::SceneController.get();
        return scenes && scenes->image_FadeOut && scenes->image_FadeOut->activeSelf();
    }
    static CS_PlayController& Play() { return *CS_PlayController::PlayController; }

    /// The first object of that name that shows, in any loaded scene; nullptr when none does.
    static mb::engine::Object* Shown(const std::string& name) {
        for (int i = 0; i < mb::engine::SceneManager::sceneCount(); ++i) {
            mb::engine::Scene* scene = mb::engine::SceneManager::GetSceneAt(i);
            mb::engine::Object* o = scene ? scene->FindObject(name) : nullptr;
            if (o && o->activeInHierarchy()) return o;
        }
        return nullptr;
    }
    /// Where a press on that object lands: its middle, in screen pixels.
    static std::pair<int, int> Middle(const std::string& name) {
        mb::engine::Object* o = Shown(name);
        EXPECT_NE(o, nullptr) << name << " does not show";
        if (!o) return {-1, -1};
        const mb::Rect r = o->GetComponent<mb::ui::RectTransform>()->screenRect();
        return {static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2)};
    }
    /// Presses and releases the pointer at a screen point, a frame each.
    void TapAt(std::pair<int, int> at) {
        Send({{"op", "pointer"}, {"action", "down"}, {"x", at.first}, {"y", at.second}});
        Frames(1);
        Send({{"op", "pointer"}, {"action", "up"}, {"x", at.first}, {"y", at.second}});
        Frames(1);
    }
    void Tap(const std::string& name) {
        const auto at = Middle(name);
        ASSERT_GE(at.first, 0);
        TapAt(at);
    }

    /// Keeps the log lines of a state.
    nlohmann::json Keep(nlohmann::json state) {
        for (const nlohmann::json& line : state["log"]) logs.push_back(line["text"]);
        return state;
    }
    int Logged(const std::string& text) const {
        int n = 0;
        for (const std::string& line : logs) n += line == text ? 1 : 0;
        return n;
    }
    int LoggedStartingWith(const std::string& start) const {
        int n = 0;
        for (const std::string& line : logs) n += line.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
    /// How many times the ad service's stand-in recorded this call.
    int AdServiceCalls(const std::string& call) const {
        std::ifstream in(folder / "max_events.jsonl");
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
            n += event.is_object() && event.value("call", "") == call ? 1 : 0;
        }
        return n;
    }

    std::vector<std::string> logs;
};
