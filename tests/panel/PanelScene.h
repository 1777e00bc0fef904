// The real game scene booted through the start-up, with a settings file that holds an invitation
// link, for the tests of the play screen's panels and buttons.
#pragma once

#include "tests/scenarios/DriverFixture.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Scene.h"

#include <fstream>
#include <string>

class PanelScene : public DriverFixture {
protected:
    static constexpr const char* kInvite = "https://invite.example/abc";
    static constexpr const char* kPromo = "https://promo.example/xyz";

    /// Boots to the game scene and presses start; `args` are extra command-line options.
    void StartGameScene(std::vector<std::string> args = {}) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path settings = folder / "test-settings.json";
        std::ofstream(settings) << R"({"links": {"inviteUrl": ")" << kInvite << R"(", "promoUrl": ")" << kPromo << R"("}})";
        args.insert(args.begin(), {"--settings", settings.string()});
        Start(args);
        for (int i = 0; i < 400 && !CS_PlayController::PlayController; ++i) Frames(1);
        ASSERT_TRUE(CS_PlayController::PlayController) << "the game scene never loaded";
        Frames(2);
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        for (int i = 0; i < 30 && !Play().CurrentBubble; ++i) Frames(1);
        ASSERT_NE(Play().CurrentBubble, nullptr) << "no piece was dealt";
        State();
    }
    /// Ends the game and runs frames until the game-over panel shows; false when it never does.
    bool EndGameOnPanel() {
        Send({{"op", "gameOver"}});
        for (int i = 0; i < 400; ++i) {
            Frames(1);
            if (Play().panel_GameOver && Play().panel_GameOver->activeSelf()) return true;
        }
        return false;
    }
    static CS_PlayController& Play() { return *CS_PlayController::PlayController; }
    void Click(const std::string& name) { Send({{"op", "click"}, {"name", name}}); }
    /// An object of the game scene by name (first match, hidden ones included).
    static mb::engine::Object* Find(const std::string& name) {
        mb::engine::Scene* scene = mb::engine::SceneManager::GetSceneByName("Scene_Game");
        return scene ? scene->FindObject(name) : nullptr;
    }
    static bool Logged(const nlohmann::json& state, const std::string& text) {
        for (const auto& line : state["log"])
            if (line["text"] == text) return true;
        return false;
    }
};
