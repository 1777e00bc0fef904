// The real game booted headless, with helpers for the pause page, focus notices and the back key.
#pragma once

#include "tests/panel/PanelScene.h"

#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "platform/engine/Scene.h"

#include <string>

class SettingsFixture : public PanelScene {
protected:
    void Back() { Send({{"op", "key"}, {"key", "back"}}); }
    void Focus(bool value) { Send({{"op", "focus"}, {"value", value}}); }
    void Pause(bool value) { Send({{"op", "pause"}, {"value", value}}); }
    bool PageShown() { return State()["panels"]["pause"] == true; }
    /// Away from the play screen the back key opens the quit panel, and a second press closes it.
    void ExpectBackTogglesTheQuitPanel() {
        Back();
        Frames(1);
        EXPECT_TRUE(Has(State()["objects"], "go_Panel_Quit"));
        Back();
        Frames(1);
        EXPECT_FALSE(Has(State()["objects"], "go_Panel_Quit"));
    }
    /// A text as drawn, by its object's name; "" when no active text has that name.
    static std::string Text(const nlohmann::json& state, const std::string& name) {
        return state["texts"].contains(name) ? state["texts"][name].get<std::string>() : std::string();
    }
    /// Presses and releases the pointer on the middle of an active object, as a player would.
    void Tap(const std::string& name) {
        mb::engine::Object* object = FindAnywhere(name);
        ASSERT_NE(object, nullptr) << name;
        const nlohmann::json rect = ScreenRect(object);
        ASSERT_FALSE(rect.is_null()) << name;
        const int x = static_cast<int>(rect["x"].get<double>() + rect["w"].get<double>() / 2);
        const int y = static_cast<int>(rect["y"].get<double>() + rect["h"].get<double>() / 2);
        Send({{"op", "pointer"}, {"action", "down"}, {"x", x}, {"y", y}});
        Frames(1);
        Send({{"op", "pointer"}, {"action", "up"}, {"x", x}, {"y", y}});
        Frames(1);
    }
    /// The first active object of that name in any loaded scene.
    static mb::engine::Object* FindAnywhere(const std::string& name) {
        for (int i = 0; i < mb::engine::SceneManager::sceneCount(); ++i) {
            mb::engine::Scene* scene = mb::engine::SceneManager::GetSceneAt(i);
            mb::engine::Object* o = scene ? scene->FindObject(name) : nullptr;
            if (o && o->activeInHierarchy()) return o;
        }
        return nullptr;
    }
};
