// Loss of focus in each state of the play screen, and the back key's table, on the real game.
#include "tests/settings/SettingsFixture.h"

#include "Script/CS_AdsController.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/CS_UI_GameOver.h"

using nlohmann::json;

namespace {

class FocusAndBackKey : public SettingsFixture {};

enum class Setup { Playing, PausedByButton, GameOver, AdsPlaying };

struct FocusRow {
    const char* name;
    Setup setup;
    bool pageAfterLoss;
    float timeAfterLoss;
    bool audioPausedAfterLoss;
    float timeAfterReturn;
};

TEST_F(FocusAndBackKey, LossOfFocusInEachState) {
    const FocusRow rows[] = {
        {"playing", Setup::Playing, true, 0, true, 0},
        {"paused", Setup::PausedByButton, true, 0, true, 0},
        {"game over", Setup::GameOver, true, 0, true, 1},
        {"ads playing", Setup::AdsPlaying, false, 1, false, 1},
    };
    for (const FocusRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        StartGameScene();
        if (row.setup == Setup::PausedByButton) Click("Click_PauseButton");
        if (row.setup == Setup::GameOver) {
            ASSERT_TRUE(EndGameOnPanel());
        }
        if (row.setup == Setup::AdsPlaying) CS_AdsController::AdsController->b_AdsPlaying = true;
        Frames(1);
        State();

        Focus(false);
        Frames(1);
        json state = State();
        EXPECT_EQ(state["panels"]["pause"], row.pageAfterLoss);
        EXPECT_EQ(state["timeScale"], row.timeAfterLoss);
        EXPECT_EQ(state["audio"]["paused"], row.audioPausedAfterLoss);
        EXPECT_TRUE(Logged(state, "App Pause : True"));

        if (row.setup == Setup::GameOver) Play().UI_GameOver->skAnim_Banner = {};
        Pause(true);   // the way to the background does nothing more
        Focus(true);
        Pause(false);  // and the way back may report twice
        Frames(1);
        state = State();
        EXPECT_EQ(state["panels"]["pause"], row.pageAfterLoss) << "the return closed the page";
        EXPECT_EQ(state["timeScale"], row.timeAfterReturn);
        EXPECT_EQ(state["audio"]["paused"], row.audioPausedAfterLoss) << "the return resumed audio";
        if (row.setup == Setup::GameOver) {
            EXPECT_EQ(Play().UI_GameOver->skAnim_Banner.track0, "play");
            EXPECT_TRUE(Play().UI_GameOver->skAnim_Banner.loop);
        }
    }
}

TEST_F(FocusAndBackKey, LossOfFocusBeforeTheGameSceneOnlyPausesAudio) {
    Start();
    Frames(20);   // the master scene is up; the start-up chain has not reached the game yet
    ASSERT_FALSE(CS_PlayController::PlayController);
    Focus(false);
    Frames(1);
    const json state = State();
    EXPECT_TRUE(state["audio"]["paused"]);
    EXPECT_EQ(state["timeScale"], 1);
    EXPECT_TRUE(state["panels"].is_null());
}

TEST_F(FocusAndBackKey, BackOutsideThePlayScreenTogglesTheQuitPanel) {
    Start();
    Frames(20);   // the master scene is up; the start-up chain has not reached the game yet
    ASSERT_FALSE(CS_PlayController::PlayController);
    ExpectBackTogglesTheQuitPanel();
}

TEST_F(FocusAndBackKey, BackTwiceDuringPlayOpensThenClosesWithAudioPlaying) {
    StartGameScene();
    Back();
    Frames(1);
    json state = State();
    EXPECT_TRUE(state["panels"]["pause"]);
    EXPECT_EQ(state["timeScale"], 0);
    EXPECT_FALSE(state["audio"]["paused"]) << "the back key paused audio";
    EXPECT_TRUE(state["audio"]["playing"]);
    EXPECT_TRUE(Logged(state, "Time_Pause"));
    Back();
    Frames(1);
    state = State();
    EXPECT_FALSE(state["panels"]["pause"]);
    EXPECT_EQ(state["timeScale"], 1);
    EXPECT_FALSE(state["audio"]["paused"]);
    EXPECT_TRUE(Logged(state, "Time_Unpause"));
}

// A page whose audio was paused (by loss of focus or the pause button): the back key closes it
// and the sound comes back, as with the continue button.
TEST_F(FocusAndBackKey, BackClosingAPausedPageResumesAudioAsContinueDoes) {
    for (const char* opener : {"focus", "button"}) {
        SCOPED_TRACE(opener);
        TearDown();
        SetUp();
        StartGameScene();
        if (std::string(opener) == "focus") Focus(false);
        else Click("Click_PauseButton");
        Frames(1);
        ASSERT_TRUE(State()["audio"]["paused"]);
        Back();
        Frames(1);
        const json state = State();
        EXPECT_FALSE(state["panels"]["pause"]);
        EXPECT_EQ(state["timeScale"], 1);
        EXPECT_FALSE(state["audio"]["paused"]);
        EXPECT_TRUE(state["audio"]["playing"]);
    }
}

TEST_F(FocusAndBackKey, BackAtGameOverDoesNothingEvenWithThePageOpen) {
    StartGameScene();
    ASSERT_TRUE(EndGameOnPanel());
    Focus(false);   // opens the page over the panel
    Frames(1);
    ASSERT_TRUE(State()["panels"]["pause"]);
    Back();
    Frames(1);
    const json state = State();
    EXPECT_TRUE(state["panels"]["pause"]);
    EXPECT_TRUE(state["panels"]["gameOver"]);
    EXPECT_EQ(state["timeScale"], 0);
    EXPECT_FALSE(Logged(state, "Time_Unpause"));
}

// Our own popups close with the back key before it does anything else, each as its close button.
enum class Popup { Prompt, Thanks, MoreGames };

struct PopupRow {
    const char* name;
    Popup popup;
    bool gameOver;
    bool pageOnSecondBack;   // the key's usual rule once the popup is gone
};

struct Shown {
    bool prompt, thanks, moreGames;
    bool operator==(const Shown&) const = default;
};

Shown Popups(const json& state) {
    return {state["review"]["prompt"] == true, state["review"]["thanks"] == true, state["moreGames"]["shown"] == true};
}

TEST_F(FocusAndBackKey, BackClosesTheShowingPopupAndNothingElse) {
    const PopupRow rows[] = {
        {"review prompt over the game-over panel", Popup::Prompt, true, false},
        {"thank-you panel over the game-over panel", Popup::Thanks, true, false},
        {"more-games popup during play", Popup::MoreGames, false, true},
    };
    for (const PopupRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        StartGameScene();
        if (row.gameOver) {
            ASSERT_TRUE(EndGameOnPanel());
        }
        if (row.popup == Popup::MoreGames) {
            Click("Click_MoreGames");
            Frames(1);
        } else {
            Play().ShowRatePopup();   // as the game-over chain does at the third game
            Frames(2);
            if (row.popup == Popup::Thanks) {
                Tap("star_0");
                Tap("button_Review");
            }
        }
        json state = State();
        const Shown open{row.popup == Popup::Prompt, row.popup == Popup::Thanks, row.popup == Popup::MoreGames};
        ASSERT_EQ(Popups(state), open);
        const json timeScale = state["timeScale"];

        Back();
        Frames(1);
        state = State();
        EXPECT_EQ(Popups(state), (Shown{false, false, false}));
        EXPECT_FALSE(state["panels"]["pause"]) << "the same press opened the pause page";
        EXPECT_EQ(state["panels"]["gameOver"], row.gameOver);
        EXPECT_FALSE(Has(state["objects"], "go_Panel_Quit"));
        EXPECT_EQ(state["timeScale"], timeScale);
        EXPECT_FALSE(Logged(state, "Time_Pause"));

        Back();
        Frames(1);
        state = State();
        EXPECT_EQ(state["panels"]["pause"], row.pageOnSecondBack);
        EXPECT_EQ(state["panels"]["gameOver"], row.gameOver);
    }
}

TEST_F(FocusAndBackKey, BackClosesStackedPopupsTopMostFirst) {
    StartGameScene();
    ASSERT_TRUE(EndGameOnPanel());
    Play().ShowRatePopup();
    Frames(2);
    CS_SceneController::SceneController->panel_MoreGamesPopup->SetActive(true);   // the master canvas lies on top
    Frames(1);
    ASSERT_EQ(Popups(State()), (Shown{true, false, true}));
    Back();
    Frames(1);
    EXPECT_EQ(Popups(State()), (Shown{true, false, false}));
    Back();
    Frames(1);
    json state = State();
    EXPECT_EQ(Popups(state), (Shown{false, false, false}));
    EXPECT_TRUE(state["panels"]["gameOver"]);
    EXPECT_FALSE(state["panels"]["pause"]);
}

} // namespace
