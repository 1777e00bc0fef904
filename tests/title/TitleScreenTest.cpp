// The title screen on the real game, headless: the choice between the loading text and the main
// panel, the loading text's cycle, the skin button, and the way from the pause page's exit to
// the title and from its start button into a new game that plays.
#include "tests/settings/SettingsFixture.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_SkinController.h"
#include "Script/UI/Title/CS_Title.h"
#include "Script/CS_GameInstance.h"
#include "platform/engine/Engine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

const std::vector<std::string> kLoadingTexts = {"Now Loading", "Now Loading .", "Now Loading . .", "Now Loading . . ."};

class TitleScreen : public SettingsFixture {
protected:
    /// Boots into a game, then switches to the title as a control bound to the switch would;
    /// without `signedIn` the title starts with no user id known.
    void OpenTitle(bool signedIn) {
        StartGame();
        ASSERT_TRUE(CS_FirebaseController::FirebaseController);
        ASSERT_FALSE(CS_FirebaseController::FirebaseController->userID.empty());
        if (!signedIn) CS_FirebaseController::FirebaseController->userID.clear();
        CS_SceneController::SceneController->LoadTitle();
        WaitForTitle();
    }
    /// Boots into a game with a piece dealt, past the fade from black that takes the presses.
    void StartGame() {
        StartGameScene();
        Frames(70);
    }
    /// Runs frames until the title has started; its first state is then the one it chose.
    void WaitForTitle() {
        for (int i = 0; i < 60 && !CS_Title::Title; ++i) Frames(1);
        ASSERT_TRUE(CS_Title::Title) << "the title scene never loaded";
    }
    /// Runs frames until the title's switch has ended and the title music plays.
    json UntilOnTitle() {
        json state;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            state = State();
            if (state["activeScene"] == "Scene_Title" && !CS_SceneController::SceneController->b_SceneLoading) break;
        }
        return state;
    }
    /// Runs frames until a new game's start button can be pressed (switch and fade over).
    void UntilNewGame() {
        for (int i = 0; i < 200 && !(CS_PlayController::PlayController && !CS_SceneController::SceneController->b_SceneLoading); ++i)
            Frames(1);
        ASSERT_TRUE(CS_PlayController::PlayController) << "no game scene after start";
        Frames(70);   // past the fade from black
    }
    static const CS_Title& Title() { return *CS_Title::Title; }
    static bool MasterLoadingShown() { return CS_SceneController::SceneController->panel_Loading->activeSelf(); }
    static std::string LoadingText() { return Title().text_Lodaing->text; }
    /// The loading text frame by frame: each text shown with the number of frames it stayed.
    std::vector<std::pair<std::string, int>> LoadingRuns(int frames) {
        std::vector<std::pair<std::string, int>> runs;
        for (int i = 0; i < frames; ++i) {
            const std::string text = LoadingText();
            if (runs.empty() || runs.back().first != text) runs.emplace_back(text, 0);
            ++runs.back().second;
            Frames(1);
        }
        return runs;
    }
};

TEST_F(TitleScreen, WithAKnownUserTheMainPanelShowsAtOnceAndTheLogoMoves) {
    OpenTitle(true);
    json title = State()["title"];
    EXPECT_TRUE(title["mainPanel"]);
    EXPECT_FALSE(title["loadingPanel"]);
    EXPECT_FALSE(title["loading"]);
    EXPECT_EQ(title["animSpeed"], 1);
    for (const char* button : {"Click_Start", "Click_ShowRanking", "Click_Skin"})
        EXPECT_FALSE(title["buttons"][button].is_null()) << button;

    const double played = title["animPlayed"];
    const mb::Vec2 logoAt = FindAnywhere("go_Logo")->GetComponent<mb::ui::RectTransform>()->anchoredPosition;
    Frames(150);
    title = State()["title"];
    EXPECT_GT(title["animPlayed"].get<double>(), played);
    EXPECT_NE(FindAnywhere("go_Logo")->GetComponent<mb::ui::RectTransform>()->anchoredPosition.y, logoAt.y);
    EXPECT_EQ(title["loadingText"], "") << "the loading text ran";

    // The ranking button opens the weekly ranking over the title.
    UntilOnTitle();
    Tap("Click_ShowRanking");
    Frames(30);
    EXPECT_FALSE(State()["ranking"].is_null());
}

TEST_F(TitleScreen, WithoutAUserTheLoadingTextCyclesAndTheMainPanelNeverComes) {
    OpenTitle(false);
    json title = State()["title"];
    EXPECT_TRUE(title["loading"]);
    EXPECT_TRUE(title["loadingPanel"]);
    EXPECT_FALSE(title["mainPanel"]);
    EXPECT_EQ(title["animSpeed"], 0);

    // Five rounds of four texts, 30 frames (0.5 s) each, in order from the plain one.
    const auto runs = LoadingRuns(600);
    ASSERT_GE(runs.size(), 20u);
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].first, kLoadingTexts[i % 4]);
        EXPECT_EQ(runs[i].second, 30);
    }

    // A sign-in that ends later changes nothing: the choice was made at the start.
    CS_FirebaseController::FirebaseController->userID = "late-user";
    Frames(120);
    title = State()["title"];
    EXPECT_FALSE(title["mainPanel"]);
    EXPECT_TRUE(title["loading"]);
    EXPECT_EQ(title["animPlayed"], 0) << "the animator moved while loading";

    // Leaving the loading state by hand shows the panel and runs the animator; the text goes on.
    CS_Title::Title->LoaadingEnd();
    const std::string before = LoadingText();
    Frames(31);
    title = State()["title"];
    EXPECT_TRUE(title["mainPanel"]);
    EXPECT_FALSE(title["loadingPanel"]);
    EXPECT_EQ(title["animSpeed"], 1);
    EXPECT_NE(LoadingText(), before) << "the cycle stopped with the loading state";
}

TEST_F(TitleScreen, StoppedGameTimeHoldsTheLoadingText) {
    OpenTitle(false);
    Frames(40);
    const std::string held = LoadingText();
    mb::engine::Time::SetTimeScale(0);
    Frames(180);
    EXPECT_EQ(LoadingText(), held);
    mb::engine::Time::SetTimeScale(1);
    Frames(31);
    EXPECT_NE(LoadingText(), held);
}

TEST_F(TitleScreen, TheSkinButtonOnTheCatSkinShowsTheFestivePictureAndBringsDefaultFaces) {
    StartGame();
    Tap("Click_SkinToggle");
    ASSERT_EQ(CS_GameInstance::GameInstance->save_Common.SkinName, "Cat");
    CS_SkinController& skins = *CS_SkinController::instance;
    ASSERT_EQ(skins.sprite_Bubble_Default.front(), skins.skin_Bubble_Cat.front());
    CS_SceneController::SceneController->LoadTitle();
    WaitForTitle();
    ASSERT_TRUE(UntilOnTitle()["title"]["mainPanel"]);
    EXPECT_EQ(State()["title"]["skinPicture"], 0);

    // Both presses take the festive branch: the saved name is never "Christmas".
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        std::filesystem::remove(folder / "UserData_Common.json");
        Tap("Click_Skin");
        EXPECT_EQ(State()["title"]["skinPicture"], 1);
        EXPECT_EQ(skins.sprite_Bubble_Default.front(), skins.skin_Bubble_Default.front());
        EXPECT_EQ(skins.sprite_Bubble_Shocked.front(), skins.skin_Bubble_Default[1]);
        EXPECT_TRUE(std::filesystem::exists(folder / "UserData_Common.json")) << "the record was not rewritten";
        EXPECT_EQ(CS_GameInstance::GameInstance->save_Common.SkinName, "Cat");
    }
}

TEST_F(TitleScreen, ExitFromThePausePageLandsOnTheTitleAndStartPlaysANewGame) {
    StartGame();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The player's way: the pause button, then exit on the pause page.
        Tap("Click_PauseButton");
        ASSERT_TRUE(PageShown());
        Tap("ExitGame");
        json state = UntilOnTitle();
        ASSERT_EQ(state["activeScene"], "Scene_Title");
        EXPECT_EQ(state["scenes"], json::array({"Scene_Master", "Scene_Title"}));
        EXPECT_FALSE(CS_PlayController::PlayController);
        EXPECT_EQ(state["timeScale"], 1);
        EXPECT_FALSE(state["audio"]["paused"]);
        EXPECT_EQ(state["audio"]["music"], "clip_TitleMusic");
        EXPECT_TRUE(state["audio"]["playing"]);
        EXPECT_TRUE(state["title"]["mainPanel"]);
        EXPECT_TRUE(state["settings"].is_null());

        // Start: the master loading panel, then a fresh game scene whose first drop falls.
        Tap("Click_Start");
        EXPECT_TRUE(MasterLoadingShown());
        UntilNewGame();
        state = State();
        EXPECT_EQ(state["scenes"], json::array({"Scene_Master", "Scene_Game"}));
        EXPECT_TRUE(state["title"].is_null());
        EXPECT_FALSE(MasterLoadingShown());
        EXPECT_FALSE(state["audio"]["paused"]);
        EXPECT_EQ(state["timeScale"], 1);
        Tap("Click_StartButton");
        for (int i = 0; i < 30 && !Play().CurrentBubble; ++i) Frames(1);
        ASSERT_NE(Play().CurrentBubble, nullptr) << "no piece was dealt";
        const int held = State()["held"];
        Send({{"op", "pointer"}, {"action", "down"}, {"x", 270}, {"y", 640}});
        Frames(1);
        Send({{"op", "pointer"}, {"action", "up"}, {"x", 270}, {"y", 640}});
        Frames(1);
        const auto piece = [&](const json& s) {
            for (const json& p : s["pieces"])
                if (p["index"] == held) return p;
            return json();
        };
        const json dropped = piece(State());
        ASSERT_FALSE(dropped.is_null());
        EXPECT_TRUE(dropped["inPlay"]);
        EXPECT_EQ(dropped["bodyType"], "dynamic");
        Frames(20);
        EXPECT_LT(piece(State())["y"].get<double>(), dropped["y"].get<double>()) << "the dropped piece did not fall";
    }
}

TEST_F(TitleScreen, OnTheTitleFocusLossOpensNoPausePageAndTheBackKeyTogglesTheQuitPanel) {
    OpenTitle(true);
    UntilOnTitle();
    Focus(false);
    Frames(1);
    Focus(true);
    Frames(1);
    json state = State();
    EXPECT_EQ(state["activeScene"], "Scene_Title");
    EXPECT_EQ(state["timeScale"], 1) << "game time stopped without a play screen";
    EXPECT_TRUE(state["settings"].is_null());
    EXPECT_TRUE(state["title"]["mainPanel"]);

    ExpectBackTogglesTheQuitPanel();
}

TEST_F(TitleScreen, StartPressedDuringTheSwitchStartsNothingNew) {
    OpenTitle(true);
    UntilOnTitle();
    // The loading panel keeps a second press away once the switch has begun, so both presses
    // land in one frame: the second finds the switch under way.
    Click("Click_Start");
    Click("Click_Start");
    Frames(1);
    EXPECT_TRUE(CS_SceneController::SceneController->b_SceneLoading);
    UntilNewGame();
    const json state = State();
    int switches = 0;
    for (const json& line : state["log"]) switches += line["text"] == "CRT_LoadGame" ? 1 : 0;
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(state["scenes"], json::array({"Scene_Master", "Scene_Game"}));
}

} // namespace
