// The reward popup on the real game scene, driven through the headless driver: its pool of flying
// bombs, the two panels and their texts, the 5 s rule of the video buttons, the close buttons'
// placements, the rewards of a watched video, and the flying bombs with what they add, on game
// time. Nothing in the game opens the popup; the driver's "newAnimal" does, as the developer tools would.
#include "tests/scenarios/DriverFixture.h"

#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_FlyingBombToButton.h"
#include "Script/UI/InGame/CS_UI_NewAnimal.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

#include <algorithm>
#include <cmath>
#include <string>

using nlohmann::json;

namespace {

class NewAnimalScenario : public DriverFixture {
protected:
    /// Boots into the game scene and waits out the fade; with `play`, presses the start button.
    void StartGame(bool play = true) {
        Start({"--size", "540x960"});
        for (int i = 0; i < 400 && !Popup(); ++i) Frames(1);
        ASSERT_NE(Popup(), nullptr) << "the game scene never loaded";
        Frames(70);
        if (!play) return;
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        Frames(30);
    }
    static CS_PlayController* Controller() { return CS_PlayController::PlayController.get(); }
    static CS_UI_UseItem* Item() { return CS_UI_UseItem::instance.get(); }
    static CS_UI_NewAnimal* Popup() { return CS_UI_NewAnimal::instance.get(); }

    void Open(int level, bool isNewAnimal) { Send({{"op", "newAnimal"}, {"level", level}, {"isNewAnimal", isNewAnimal}}); }
    void ClickName(const char* name) {
        Send({{"op", "click"}, {"name", name}});
        Frames(1);
    }
    json Popped() { return State()["newAnimal"]; }
    /// Log lines since the last state, texts only.
    std::vector<std::string> Logs() {
        const json state = State();   // kept: the loop must not walk a destroyed temporary
        std::vector<std::string> lines;
        for (const json& line : state["log"]) lines.push_back(line["text"]);
        return lines;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& text) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    /// Runs frames one by one until the bombs in hand reach `bombs`; the frames it took, or -1.
    int FramesUntilBombs(int bombs, int limit = 400) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (Controller()->Bomb >= bombs) return i;
        }
        return -1;
    }
};

// ---- the pool and the panels ----------------------------------------------------------------

TEST_F(NewAnimalScenario, ThePopupStartsClosedWithTenHiddenBombsUnderTheBombItem) {
    StartGame(false);
    const CS_UI_NewAnimal* popup = Popup();
    ASSERT_EQ(popup->pool_FlyingBomb.size(), 10u);
    const mb::engine::Object* item = Item()->gameObject();
    // In creation order: each entry sits after the previous one among the item's children.
    long previous = -1;
    for (const CS_UI_FlyingBombToButton* bomb : popup->pool_FlyingBomb) {
        ASSERT_EQ(bomb->gameObject()->parent(), item);
        const auto& children = item->children();
        const long at = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == bomb->gameObject(); }) -
                        children.begin();
        EXPECT_GT(at, previous);
        previous = at;
    }
    const json state = Popped();
    EXPECT_EQ(state["index"], 0);
    for (const json& entry : state["pool"]) {
        EXPECT_EQ(entry["shown"], false);
        EXPECT_EQ(entry["flying"], false);
    }
    EXPECT_EQ(state["dragon"], false);
    EXPECT_EQ(state["score"], false);
    EXPECT_EQ(state["rewardPopup"], false);
}

TEST_F(NewAnimalScenario, TheBonusTitleNamesTheLevelsAmountAndALevelOutsideTheTableKeepsIt) {
    StartGame();
    struct Case {
        int level;
        const char* title;
    };
    for (const Case& c : {Case{0, "1000 Bonus Points!"}, Case{6, "15000 Bonus Points!"}, Case{12, "100000 Bonus Points!"},
                          Case{13, "100000 Bonus Points!"}, Case{-1, "100000 Bonus Points!"}, Case{1000, "100000 Bonus Points!"}}) {
        SCOPED_TRACE(c.level);
        Popup()->ClickClose(2);   // nothing but game time: the panel stays as it was
        Popup()->panel_Reward_Score->SetActive(false);
        Open(c.level, false);
        const json state = Popped();
        EXPECT_EQ(state["score"], true);
        EXPECT_EQ(state["dragon"], false);
        EXPECT_EQ(state["title"], c.title);
        EXPECT_EQ(state["animScore"], "Start");
        EXPECT_EQ(state["scriptScore"], "Watch a video to triple your reward!");
        EXPECT_EQ(state["buttonAds"], "Get 3x");
        EXPECT_EQ(state["buttonClose"], "No, thanks");
        EXPECT_EQ(state["closeScore"], true);
    }

    // The new-animal panel writes the shared captions and leaves the title alone.
    Open(4, true);
    json state = Popped();
    EXPECT_EQ(state["dragon"], true);
    EXPECT_EQ(state["animDragon"], "Start");
    EXPECT_EQ(state["scriptDragon"], "A new animal appeared!\\nWatch a video for an extra reward!");
    EXPECT_EQ(state["buttonAds"], "Get Reward");
    EXPECT_EQ(state["buttonClose"], "Keep Playing");
    EXPECT_EQ(state["title"], "100000 Bonus Points!");
    // The pop runs on real time, so it ends even while the game stands still.
    Controller()->Time_Pause();
    Frames(30);
    state = Popped();
    EXPECT_EQ(state["animDragon"], "");
    EXPECT_FLOAT_EQ(Popup()->anim_Dragon->target->transform().localScale.x, 1);
}

// ---- the buttons ----------------------------------------------------------------------------

TEST_F(NewAnimalScenario, TheVideoButtonTakesOnePressInFiveSecondsOfGameClock) {
    StartGame(false);
    ASSERT_LT(State()["clock"].get<double>(), 4.5) << "the game loads well before 5 s of game clock";
    Open(2, false);
    Logs();

    // Below 5 s the first press is ignored entirely: game time stays stopped, nothing is asked.
    Controller()->Time_Pause();
    ClickName("button_Ads_Score");
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(mb::engine::Time::timeScale(), 0);
    EXPECT_EQ(Count(logs, "ShowRewardAds : Bonus_1"), 0);
    EXPECT_EQ(Count(logs, "Time_Unpause"), 0);
    EXPECT_DOUBLE_EQ(Popped()["lastAdsButtonClickedTime"].get<double>(), 0);

    // At exactly 5 s a press counts; a type of neither panel sets game time running, asks nothing.
    Controller()->Time_Unpause();
    const int toFive = static_cast<int>(std::lround((5.0 - State()["clock"].get<double>()) * 60));
    ASSERT_GT(toFive, 0);
    Frames(toFive);
    ASSERT_DOUBLE_EQ(State()["clock"].get<double>(), 5.0);
    Controller()->Time_Pause();
    Logs();
    Popup()->ClickAds(2);
    logs = Logs();
    EXPECT_EQ(mb::engine::Time::timeScale(), 1);
    EXPECT_EQ(Count(logs, "Time_Unpause"), 1);
    for (const std::string& line : logs) EXPECT_EQ(line.find("ShowRewardAds"), std::string::npos) << line;
    EXPECT_DOUBLE_EQ(Popped()["lastAdsButtonClickedTime"].get<double>(), 5.0);

    // Just under 5 s later, still nothing at all.
    Frames(299);
    Controller()->Time_Pause();
    Logs();
    Popup()->ClickAds(0);
    logs = Logs();
    EXPECT_EQ(mb::engine::Time::timeScale(), 0);
    EXPECT_EQ(logs, std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(Popped()["lastAdsButtonClickedTime"].get<double>(), 5.0);

    // Five seconds on, the bonus-score panel's button asks for "Bonus_1", the other panel's "Bonus_2".
    Controller()->Time_Unpause();
    Frames(1);
    Logs();
    Popup()->ClickAds(0);
    logs = Logs();
    EXPECT_EQ(Count(logs, "Time_Unpause"), 1);
    EXPECT_EQ(Count(logs, "ShowRewardAds : Bonus_1"), 1);
    Frames(300);
    Open(2, true);
    ClickName("button_Ads_Dragon");
    EXPECT_EQ(Count(Logs(), "ShowRewardAds : Bonus_2"), 1);
}

TEST_F(NewAnimalScenario, TheCloseButtonsAskForTheirPlacementsAndOtherTypesOnlyRunGameTime) {
    struct Case {
        int type;
        bool isNewAnimal;
        const char* button;   // null: called with the type, no control has it
        const char* placement;
    };
    for (const Case& c : {Case{1, true, "button_Close_Dragon", "Continue"}, Case{0, false, "button_Close_Score", "Bonus_Bomb"},
                          Case{3, true, nullptr, nullptr}, Case{-1, false, nullptr, nullptr}}) {
        SCOPED_TRACE(c.type);
        StartGame();
        Open(5, c.isNewAnimal);
        Controller()->Time_Pause();
        Logs();
        if (c.button) {
            ClickName(c.button);
        } else {
            Popup()->ClickClose(c.type);
            Frames(1);
        }
        const json state = State();
        EXPECT_EQ(state["timeScale"], 1);
        const char* panel = c.isNewAnimal ? "dragon" : "score";
        EXPECT_EQ(state["newAnimal"][panel], c.placement == nullptr) << "only the two close buttons hide their panel";
        std::vector<std::string> logs;
        for (const json& line : state["log"]) logs.push_back(line["text"]);
        EXPECT_EQ(Count(logs, "AfterInterstitialClosed"), c.placement ? 1 : 0);
        if (c.placement) {
            EXPECT_EQ(state["ads"]["calledType"], c.placement);
            EXPECT_EQ(state["audio"]["paused"], false) << "both placements resume audio";
            EXPECT_EQ(state["save"]["b_NeedShowAds"], false);
        } else {
            EXPECT_EQ(state["ads"]["calledType"], "");
        }
        EXPECT_EQ(Count(logs, "Fly"), c.type == 0 ? 1 : 0) << "only \"Bonus_Bomb\" launches a bomb";
        Stop();
    }
}

TEST_F(NewAnimalScenario, TheBonusBombPlacementEndsInOneFlyingBombAndOneMoreBomb) {
    StartGame();
    Open(3, false);
    Frames(1);
    ClickName("button_Close_Score");   // the placement's continuation runs at the end of this frame
    json state = State();
    EXPECT_EQ(state["newAnimal"]["score"], false);
    EXPECT_EQ(state["newAnimal"]["index"], 1);
    EXPECT_EQ(state["newAnimal"]["pool"][0]["flying"], true);
    EXPECT_EQ(state["newAnimal"]["pool"][1]["shown"], false);
    EXPECT_EQ(state["ads"]["calledType"], "Bonus_Bomb");
    const int took = FramesUntilBombs(1);
    // 0.1 s of delay, the flight's own second and 0.5 s of flight.
    EXPECT_NEAR(took, 96, 2);
    Frames(120);
    state = State();
    EXPECT_EQ(state["bomb"]["Bomb"], 1) << "one bomb, and no second one later";
    EXPECT_EQ(state["bomb"]["badges"][0], "x1");
    EXPECT_EQ(state["newAnimal"]["pool"][0]["shown"], false);
}

// ---- the rewards and the flights ------------------------------------------------------------

TEST_F(NewAnimalScenario, TwoBombsFromTheScoreRewardArriveAFifthOfASecondApart) {
    StartGame();
    Open(3, false);
    Frames(1);
    Logs();
    Send({{"op", "newAnimal"}, {"afterAds", 0}});
    json state = State();
    const json start = state["newAnimal"]["pool"][0];
    EXPECT_EQ(state["newAnimal"]["score"], false);
    EXPECT_EQ(state["newAnimal"]["index"], 2);
    for (int i : {0, 1}) {
        EXPECT_EQ(state["newAnimal"]["pool"][i]["shown"], true);
        EXPECT_EQ(state["newAnimal"]["pool"][i]["flying"], true);
        EXPECT_EQ(state["newAnimal"]["pool"][i]["alpha"], 0) << "invisible while it waits";
    }
    EXPECT_EQ(state["bomb"]["button"], true);
    EXPECT_EQ(state["bomb"]["badges"], json::array({nullptr, nullptr}));
    std::vector<std::string> logs;
    for (const json& line : state["log"]) logs.push_back(line["text"]);
    EXPECT_EQ(Count(logs, "AfterAds , CurrentRewardType = 0"), 1);
    EXPECT_EQ(Count(logs, "Fly"), 2);
    EXPECT_EQ(Count(logs, "CRT_Fly"), 2);

    // Mid-flight the first bomb shows on the way from its picture to the button (it shows from
    // 1.1 s on, the second from 1.3 s).
    Frames(67 + 7);
    state = State();
    const json landing = state["newAnimal"]["landing"];
    const json mid = state["newAnimal"]["pool"][0];
    EXPECT_EQ(mid["alpha"], 1);
    EXPECT_LT(mid["x"].get<float>(), start["x"].get<float>());
    EXPECT_GT(mid["x"].get<float>(), landing["x"].get<float>());
    EXPECT_GT(mid["y"].get<float>(), start["y"].get<float>());
    EXPECT_LT(mid["y"].get<float>(), landing["y"].get<float>());
    EXPECT_EQ(state["newAnimal"]["pool"][1]["alpha"], 0) << "the second still waits";

    const int first = FramesUntilBombs(1);
    ASSERT_GT(first, 0);
    state = State();
    EXPECT_EQ(state["bomb"]["badges"], json::array({"x1", "x1"}));
    EXPECT_EQ(state["bomb"]["anim"], "Increase");
    EXPECT_EQ(state["newAnimal"]["pool"][0]["shown"], false);
    EXPECT_EQ(state["newAnimal"]["pool"][0]["flying"], false);
    EXPECT_FLOAT_EQ(state["newAnimal"]["pool"][0]["x"].get<float>(), start["x"].get<float>()) << "back at its start";
    EXPECT_FLOAT_EQ(state["newAnimal"]["pool"][0]["y"].get<float>(), start["y"].get<float>());
    const int second = FramesUntilBombs(2);
    EXPECT_NEAR(second, 12, 1) << "0.2 s apart";
    state = State();
    EXPECT_EQ(state["bomb"]["Bomb"], 2);
    EXPECT_EQ(state["bomb"]["badges"], json::array({"x2", "x2"}));
    EXPECT_EQ(state["bomb"]["anim"], "Increase");
}

TEST_F(NewAnimalScenario, AFlightShowsTheBombButtonAgainAfterTheVideoBombWasSpent) {
    StartGame();
    const int piece = Send({{"op", "place"}, {"level", 2}, {"x", 0}, {"y", -5.5}}).value("index", -1);
    Frames(30);
    Send({{"op", "bomb"}, {"count", 1}, {"added", true}});
    ClickName("go_UseItemButton");
    Item()->SelectBubble(Controller()->pool_Bubble[static_cast<size_t>(piece)]);
    ClickName("ExplodeBubble");
    json bomb = State()["bomb"];
    ASSERT_EQ(bomb["Bomb"], 0);
    ASSERT_EQ(bomb["button"], false) << "the spent video bomb hides the button";

    Popup()->AfterAds_Bonus_Bomb();
    bomb = State()["bomb"];
    EXPECT_EQ(bomb["button"], true) << "shown as the flight starts";
    EXPECT_EQ(bomb["badges"], json::array({nullptr, nullptr}));
    EXPECT_GT(FramesUntilBombs(1), 0);
    bomb = State()["bomb"];
    EXPECT_EQ(bomb["button"], true);
    EXPECT_EQ(bomb["badges"][0], "x1");
}

TEST_F(NewAnimalScenario, AnEleventhLaunchOnAStillFlyingEntryAddsNothing) {
    StartGame();
    Logs();
    for (int i = 0; i < 11; ++i) Popup()->ShowFlyingBomb(0.1f);
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(Count(logs, "Fly"), 11);
    EXPECT_EQ(Count(logs, "CRT_Fly"), 10) << "the first entry was still under way";
    EXPECT_EQ(Popped()["index"], 1);
    Frames(200);
    EXPECT_EQ(Controller()->Bomb, 10);
    EXPECT_EQ(State()["bomb"]["badges"][0], "x10");
    const json popped = Popped();   // the loop must not walk a destroyed temporary
    for (const json& entry : popped["pool"]) EXPECT_EQ(entry["shown"], false);

    // A landed entry flies again.
    Popup()->ShowFlyingBomb(0.1f);
    EXPECT_GT(FramesUntilBombs(11), 0);
}

TEST_F(NewAnimalScenario, TheNewAnimalRewardStopsTheGameUnderItsPopupUntilItsButton) {
    StartGame();
    Open(1, true);
    Frames(1);
    Logs();
    Send({{"op", "newAnimal"}, {"afterAds", 1}});
    json state = State();
    EXPECT_EQ(state["timeScale"], 0);
    EXPECT_EQ(state["newAnimal"]["dragon"], false);
    EXPECT_EQ(state["newAnimal"]["rewardPopup"], true);
    std::vector<std::string> logs;
    for (const json& line : state["log"]) logs.push_back(line["text"]);
    EXPECT_EQ(Count(logs, "AfterAds , CurrentRewardType = 1"), 1);
    EXPECT_EQ(Count(logs, "Time_Pause"), 1);

    ClickName("Close_Reward_Score");
    state = State();
    EXPECT_EQ(state["newAnimal"]["rewardPopup"], false);
    EXPECT_EQ(state["timeScale"], 1);
    EXPECT_EQ(state["ads"]["calledType"], "Continue");

    // A type of neither panel: the log line and nothing else.
    Open(1, false);
    Send({{"op", "newAnimal"}, {"afterAds", 4}});
    state = State();
    EXPECT_EQ(state["newAnimal"]["score"], true);
    EXPECT_EQ(state["newAnimal"]["index"], 0);
    EXPECT_EQ(state["timeScale"], 1);
}

TEST_F(NewAnimalScenario, WaitsAndFlightsStandStillWhileGameTimeIsStopped) {
    StartGame();
    Popup()->AfterAds_Bonus_Bomb();
    const json start = Popped()["pool"][0];
    Controller()->Time_Pause();
    Frames(300);
    json entry = Popped()["pool"][0];
    EXPECT_EQ(entry["alpha"], 0) << "the wait stands still";
    EXPECT_EQ(entry["x"], start["x"]);
    EXPECT_EQ(Controller()->Bomb, 0);

    Controller()->Time_Unpause();
    Frames(66 + 10);
    const json moving = Popped()["pool"][0];
    ASSERT_EQ(moving["alpha"], 1);
    ASSERT_NE(moving["x"], start["x"]);
    ASSERT_NE(moving["x"], Popped()["landing"]["x"]);
    Controller()->Time_Pause();
    Frames(1);   // the step already counted for the last frame is still drawn
    const json stopped = Popped()["pool"][0];
    Frames(120);
    entry = Popped()["pool"][0];
    EXPECT_EQ(entry["x"], stopped["x"]) << "the flight stands still";
    EXPECT_EQ(entry["y"], stopped["y"]);
    EXPECT_EQ(Controller()->Bomb, 0);

    Controller()->Time_Unpause();
    EXPECT_GT(FramesUntilBombs(1, 60), 0);
}

TEST_F(NewAnimalScenario, TheDriverRefusesAMalformedNewAnimalCommand) {
    Start({"--size", "540x960"});
    EXPECT_FALSE(driver->Handle(R"({"op":"newAnimal","level":1,"isNewAnimal":true})").value("ok", true)) << "no game scene yet";
    Stop();
    StartGame(false);
    for (const char* line : {R"({"op":"newAnimal"})", R"({"op":"newAnimal","level":1})", R"({"op":"newAnimal","level":1.5,"isNewAnimal":false})",
                             R"({"op":"newAnimal","level":1,"isNewAnimal":"yes"})",
                             R"({"op":"newAnimal","level":1,"isNewAnimal":false,"afterAds":0})", R"({"op":"newAnimal","afterAds":"0"})"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(driver->Handle(line).value("ok", true));
    }
    const json state = Popped();
    EXPECT_EQ(state["score"], false);
    EXPECT_EQ(state["dragon"], false);
    EXPECT_EQ(state["index"], 0);
}

} // namespace
