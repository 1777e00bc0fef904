// Loss of focus in each state of the play screen, and the back key's table, on the real game.
#include "tests/settings/SettingsFixture.h"

#include "Script/CS_AdsController.h"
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
    Back();
    Frames(1);
    EXPECT_TRUE(Has(State()["objects"], "go_Panel_Quit"));
    Back();
    Frames(1);
    EXPECT_FALSE(Has(State()["objects"], "go_Panel_Quit"));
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

} // namespace
