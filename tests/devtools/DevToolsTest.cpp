// The developer controls on the real game: which of them each build shows, the forced game over
// pressed with or without a piece in hand, the test build's play-controls switch, and the
// buttons that open the ad-mediation debugger.
#include "tests/devtools/DevToolsRun.h"

#include "Script/CS_CheatButtons.h"
#include "Script/CS_GameInstance.h"
#include "Script/Ploddex/CS_Panel_PloddexCheat.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using nlohmann::json;

namespace {

// Boots the real game under chosen build switches, presses its developer controls and judges each
// press by what it leaves behind: the objects that show, the fields of the state, the log lines
// and the ad service's record file. A test that boots more than once calls Restart first, so that
// neither the files of the run before nor its kept log lines reach the next one. Logged counts
// only lines that went through Keep, so the tests keep a state before they count.
class DevTools : public DevToolsRun {
protected:
    void Restart() {
        // The game stops before its folder goes, so it is not running while its files are removed.
        // The loops also call this ahead of their first Boot, when no game has started yet.
        Stop();
        std::filesystem::remove_all(folder);
        logs.clear();
    }
    // Finds the object whether or not it is active, which Shown does not, so a hidden button still
    // counts. It is false too when the game scene is not loaded.
    static bool InScene(const std::string& name) {
        mb::engine::Scene* game = mb::engine::SceneManager::GetSceneByName("Scene_Game");
        return game && game->FindObject(name);
    }
};

TEST_F(DevTools, BuildSwitchesDecideWhichDeveloperControlsShow) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::vector<std::string> shown, hidden;
    };
    const std::vector<std::string> everything = {"go_Panel_Cheat", "Click_QuitGame", "Clikc_SetDummyData",
                                                 "go_MaxDebugButton", "panel_Ploddex"};
    // The last case turns on both the developer menu and the test build: the test build wins, so
    // panel_Ploddex shows and go_Panel_Cheat stays hidden.
    const std::vector<Case> cases = {
        {"no developer menu", {"CheatMenuOn=false", "isRealBuild=false"}, {}, everything},
        {"developer menu", {"CheatMenuOn=true", "isRealBuild=false"},
         {"go_Panel_Cheat", "Click_QuitGame", "Clikc_SetDummyData", "go_MaxDebugButton"}, {"panel_Ploddex"}},
        {"developer menu in a build for players", {"CheatMenuOn=true", "isRealBuild=true"},
         {"go_Panel_Cheat", "go_MaxDebugButton"}, {"Click_QuitGame", "Clikc_SetDummyData", "panel_Ploddex"}},
        {"test build", {"CheatMenuOn=true", "isPloddexTestBuild=true", "UI_OnOff=true"},
         {"panel_Ploddex", "Button_UI_OnOff", "Click_UI_MaxDeb"}, {"go_Panel_Cheat", "go_MaxDebugButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Boot(c.switches);
        for (const std::string& name : c.shown) EXPECT_TRUE(Shown(name)) << name << " should show";
        // Shown gives nullptr for an inactive object and for one that was never built, so this
        // check alone cannot tell the two apart.
        for (const std::string& name : c.hidden) EXPECT_FALSE(Shown(name)) << name << " should not show";
    }
    // The build for players still holds the two buttons; only their own component hides them.
    Restart();
    Boot({"CheatMenuOn=true", "isRealBuild=true"});
    EXPECT_TRUE(InScene("Click_QuitGame"));
    EXPECT_TRUE(InScene("Clikc_SetDummyData"));
}

TEST_F(DevTools, EachDebuggerButtonOpensTheMediationDebugger) {
    Boot({"CheatMenuOn=true", "isRealBuild=false"});
    ASSERT_EQ(AdServiceCalls("showMediationDebugger"), 0);
    Tap("go_MaxDebugButton");
    Keep(State());
    EXPECT_EQ(Logged("Click_MaxDebuggerButton Called"), 1);
    EXPECT_EQ(AdServiceCalls("showMediationDebugger"), 1);

    // Without a fresh folder the record file would still hold the first button's call, and the
    // count of 1 below would be 2.
    Restart();
    Boot({"isPloddexTestBuild=true", "UI_OnOff=false"});
    Tap("Click_UI_MaxDeb");
    Keep(State());
    EXPECT_EQ(AdServiceCalls("showMediationDebugger"), 1);
    EXPECT_EQ(Logged("Click_MaxDebuggerButton Called"), 0) << "the test build's button has no log line of its own";
}

TEST_F(DevTools, ForcedGameOverRunsTheChainOnceWithOrWithoutAPieceInHand) {
    enum class Hand { NotStarted, Holding, BetweenDrops };
    const struct {
        const char* name;
        Hand hand;
    } cases[] = {{"before the start button", Hand::NotStarted},
                 {"holding a piece", Hand::Holding},
                 {"just after a drop", Hand::BetweenDrops}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Boot({"CheatMenuOn=true", "isRealBuild=false"});
        if (c.hand != Hand::NotStarted) {
            Send({{"op", "click"}, {"name", "Click_StartButton"}});
            for (int i = 0; i < 60 && State()["held"].is_null(); ++i) Frames(1);
            ASSERT_FALSE(State()["held"].is_null());
        }
        if (c.hand == Hand::BetweenDrops) {
            TapAt(Middle("panel_Input"));   // the press drags the held piece, the release drops it
            ASSERT_TRUE(State()["held"].is_null()) << "the next piece comes only 0.3 s after the drop";
        }
        const json before = State();
        // -1 stands for an empty hand. The piece is noted now because the state no longer holds it
        // once the game is over.
        const int heldBefore = before["held"].is_null() ? -1 : before["held"].get<int>();

        // The position is taken while the button still shows. Game over hides its panel, and
        // Middle would then fail, yet the second press further down needs the same point.
        const auto button = Middle("Click_QuitGame");
        TapAt(button);
        json state = Keep(State());
        EXPECT_NE(state["gameOver"]["stage"], "playing");
        EXPECT_EQ(state["save"]["PlayCount"], 1);
        EXPECT_FALSE(Shown("go_Panel_Cheat")) << "game over hides the developer panel";
        EXPECT_FALSE(Shown("panel_Main"));
        // A held piece is the losing one; with nothing in hand there is none, and the chain still runs.
        if (heldBefore >= 0) {
            EXPECT_EQ(state["deadBubble"], heldBefore);
        } else {
            EXPECT_TRUE(state["deadBubble"].is_null());
        }
        // Waits at most 600 frames for the panel and keeps the state of each one, so that log
        // lines written along the way are in the count at the end.
        for (int i = 0; i < 600 && !state["gameOver"]["panelShowing"].get<bool>(); ++i) {
            Frames(1);
            state = Keep(State());
        }
        ASSERT_TRUE(state["gameOver"]["panelShowing"].get<bool>()) << "the game-over panel never showed";
        EXPECT_TRUE(state["held"].is_null());
        EXPECT_TRUE(state["next"].is_null());

        // Pressing again, where the button was and through its handler, changes nothing.
        TapAt(button);
        mb::engine::Scene* game = mb::engine::SceneManager::GetSceneByName("Scene_Game");
        // A pointer press cannot reach the hidden button, so calling the handler directly tests
        // that the handler itself ignores a game that is already over.
        game->FindObject("CS_CheatButtons")->GetComponent<CS_CheatButtons>()->Click_QuitGame();
        Frames(30);
        state = Keep(State());
        EXPECT_EQ(state["save"]["PlayCount"], 1);
        EXPECT_EQ(state["gameOver"]["stage"], "panelShown");
        EXPECT_TRUE(state["gameOver"]["panelShowing"].get<bool>());
        EXPECT_EQ(Logged("Log : play_0001"), 1) << "the game's events go out once";
    }
}

TEST_F(DevTools, TwoPressesOfThePlayControlsSwitchLeaveEverythingAsBefore) {
    struct Look {
        std::string label;
        mb::Color text, button;
    };
    // The two looks are each other's inverse: black text on a white button for on, white text on a
    // black button for off.
    const Look on{"UI On", {0, 0, 0, 1}, {1, 1, 1, 1}};
    const Look off{"UI Off", {1, 1, 1, 1}, {0, 0, 0, 1}};
    for (bool start : {true, false}) {
        SCOPED_TRACE(start ? "starting on" : "starting off");
        Restart();
        Boot({"isPloddexTestBuild=true", std::string("UI_OnOff=") + (start ? "true" : "false")});
        mb::engine::Object* panelObject = Shown("panel_Ploddex");
        ASSERT_TRUE(panelObject);
        CS_Panel_PloddexCheat& panel = *panelObject->GetComponent<CS_Panel_PloddexCheat>();
        EXPECT_EQ(Play().panel_Main->activeSelf(), start) << "the play screen applies the switch when it starts";
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            Tap("Button_UI_OnOff");
            // Starting on, the first press expects false and the second true; starting off, the
            // reverse. The second press thus has to bring back the value, the panel and the
            // button's look.
            const bool value = press == 1 ? !start : start;
            const Look& look = value ? on : off;
            EXPECT_EQ(CS_GameInstance::GameInstance->UI_OnOff, value);
            EXPECT_EQ(Play().panel_Main->activeSelf(), value);
            EXPECT_EQ(panel.Button_UI_OnOff_Text->text, look.label);
            EXPECT_EQ(panel.Button_UI_OnOff_Text->color, look.text);
            EXPECT_EQ(panel.Button_UI_OnOff->GetComponent<mb::ui::Image>()->color, look.button);
        }
    }
}

} // namespace
