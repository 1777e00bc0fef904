// The switches of the scene controller: the game switch behind the loading panel with the fade,
// dropped requests, the consent gate, the title switch, and the unload of every listed scene.
#include "tests/scenes/MasterFixture.h"

using namespace mb;
using namespace mb::engine;
using namespace scenes_test;

namespace {

class SceneSwitch : public MasterFixture {
protected:
    /// Runs a game switch from a handler up to its last step (the fade image fully black).
    void SwitchToGame() {
        InFrame([] { CS_SceneController::SceneController->LoadGame(); });
        Frames(4);
        ASSERT_FALSE(Controller().b_SceneLoading);
    }
};

TEST_F(SceneSwitch, NewGameSwitchRunsStepByStepBehindTheLoadingPanel) {
    Boot();
    SwitchToGame();
    ASSERT_EQ(game.created, 1);
    Frames(70);   // the first fade is over

    // The caller shows the loading panel itself before asking (the score read does).
    Controller().panel_Loading->SetActive(true);
    Bgm().SetClip(Clip("bgm_InGamePlay"));
    Bgm().Play();
    Mark();

    bool calledLoading = false;
    InFrame([&] {
        Controller().LoadGame();
        calledLoading = Controller().b_SceneLoading;
        // The music goes within the call.
        EXPECT_FALSE(Bgm().isPlaying());
        EXPECT_EQ(Bgm().clip(), nullptr);
    });
    EXPECT_TRUE(calledLoading);

    struct Row {
        int frame;                       // frames since the call, the call's own frame being 1
        int gameListed;                  // listed scenes named "Scene_Game"
        int gameCreated, gameDestroyed;  // builds and teardowns of the game scene so far
        std::vector<std::string> list;
        std::string active;
        bool panel, loading, fade;
        bool loggedSwitch, loggedLoaded;
        float fadeAlpha;                 // the fade image's opacity while it shows
    };
    const std::vector<Row> rows = {
        // Step 2 at the end of the call's frame: the old scene goes at once.
        {1, 0, 1, 1, {"Scene_Game"}, "Master", true, true, false, false, false, 0},
        {2, 0, 1, 1, {}, "Master", true, true, false, true, false, 0},
        // Requested and listed, built at the start of the next frame.
        {3, 1, 1, 1, {"Scene_Game"}, "Master", true, true, false, true, false, 0},
        {4, 1, 2, 1, {"Scene_Game"}, "Scene_Game", true, true, false, true, true, 0},
        // Last step: the panel goes in the frame the fade image shows fully black.
        {5, 1, 2, 1, {"Scene_Game"}, "Scene_Game", false, false, true, true, true, 1},
        {6, 1, 2, 1, {"Scene_Game"}, "Scene_Game", false, false, true, true, true, 1 - 1 / 60.0f},
    };
    for (const Row& row : rows) {
        if (row.frame > 1) Frames(1);
        SCOPED_TRACE("frame " + std::to_string(row.frame));
        EXPECT_EQ(Listed("Scene_Game"), row.gameListed);
        EXPECT_EQ(game.created, row.gameCreated);
        EXPECT_EQ(game.destroyed, row.gameDestroyed);
        EXPECT_EQ(Controller().list_LoadedSceneName, row.list);
        EXPECT_EQ(ActiveScene(), row.active);
        EXPECT_EQ(PanelShown(), row.panel);
        EXPECT_EQ(Controller().b_SceneLoading, row.loading);
        EXPECT_EQ(FadeShown(), row.fade);
        if (row.fade) { EXPECT_NEAR(FadeAlpha(), row.fadeAlpha, 1e-6f); }
        EXPECT_EQ(Logged("CRT_LoadGame"), row.loggedSwitch ? 1 : 0);
        EXPECT_EQ(Logged("Scene_Game 로드완료"), row.loggedLoaded ? 1 : 0);
    }
    // The new scene was created alone: the two game scenes never existed together.
    EXPECT_EQ(game.listedAtCreation, 1);
    EXPECT_TRUE(Loaded("Scene_Game"));
}

TEST_F(SceneSwitch, FadeStartsFullyBlackAndClearsOverOneSecondOfGameTime) {
    Boot();
    SwitchToGame();
    ASSERT_TRUE(FadeShown());
    EXPECT_EQ(FadeAlpha(), 1.0f);
    const Color c = Controller().image_FadeOut->GetComponent<ui::Image>()->color;
    EXPECT_EQ(c.r + c.g + c.b, 0.0f);
    Frames(30);
    EXPECT_NEAR(FadeAlpha(), 0.5f, 1e-4f);
    Frames(31);   // 61 frames: past one second whatever the float sum's last bit
    EXPECT_FALSE(FadeShown());
}

TEST_F(SceneSwitch, FadeHoldsItsDarknessWhileGameTimeStandsStill) {
    Boot();
    SwitchToGame();
    Frames(12);
    const float held = FadeAlpha();
    ASSERT_LT(held, 1.0f);
    ASSERT_GT(held, 0.5f);

    Time::SetTimeScale(0);   // the pause on loss of focus, once the switch has ended
    Frames(120);
    EXPECT_TRUE(FadeShown());
    EXPECT_EQ(FadeAlpha(), held);

    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_LT(FadeAlpha(), held);
    Frames(60);
    EXPECT_FALSE(FadeShown());
}

TEST_F(SceneSwitch, RequestsDuringASwitchAreDroppedButSetGameTimeRunning) {
    using Request = std::function<void(CS_SceneController&)>;
    const std::vector<std::pair<std::string, Request>> second = {
        {"LoadGame", [](CS_SceneController& c) { c.LoadGame(); }},
        {"LoadTitle", [](CS_SceneController& c) { c.LoadTitle(); }},
    };
    for (const auto& [name, request] : second) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        Boot();
        InFrame([&] {
            Controller().LoadGame();
            Time::SetTimeScale(0);
            request(Controller());
            EXPECT_EQ(Time::timeScale(), 1.0f);
        });
        Frames(1);
        Time::SetTimeScale(0);
        request(Controller());   // and once more in the middle of the switch
        EXPECT_EQ(Time::timeScale(), 1.0f);
        Frames(10);
        EXPECT_EQ(game.created, 1);
        EXPECT_EQ(title.created, 0);
        EXPECT_EQ(Listed("Scene_Game"), 1);
        EXPECT_EQ(Controller().list_LoadedSceneName, std::vector<std::string>{"Scene_Game"});
        EXPECT_EQ(Logged("CRT_LoadGame"), 1);
        EXPECT_FALSE(Controller().b_SceneLoading);
    }
}

TEST_F(SceneSwitch, ConsentGateStandsOnlyForKoreanWithoutSavedConsent) {
    struct Row {
        std::string locale;
        bool agreed;
        bool popup;
        bool switches;
    };
    const std::vector<Row> rows = {
        {"ko", false, true, false},
        {"ko", true, false, true},
        {"en", false, false, true},
        {"jp", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale + (row.agreed ? " agreed" : " not agreed"));
        TearDown();
        SetUp();
        Boot();
        Object* popup = Root().agreementPopup->gameObject();
        ASSERT_FALSE(popup->activeSelf());
        Root().LocaleCode = row.locale;
        Root().save_Common.b_Agreement = row.agreed;
        Time::SetTimeScale(0);
        Controller().LoadGame();
        EXPECT_EQ(popup->activeSelf(), row.popup);
        // The gate touches nothing else, not even the time scale.
        EXPECT_EQ(Time::timeScale(), row.switches ? 1.0f : 0.0f);
        EXPECT_EQ(Controller().b_SceneLoading, row.switches);
        EXPECT_EQ(PanelShown(), row.switches);
        Frames(6);
        EXPECT_EQ(game.created, row.switches ? 1 : 0);
    }
}

TEST_F(SceneSwitch, ConsentOnceSavedLetsTheNextRequestThrough) {
    Boot();
    Root().LocaleCode = "ko";
    Controller().LoadGame();
    Frames(6);
    ASSERT_EQ(game.created, 0);

    // What the popup does once both boxes are ticked.
    Root().save_Common.b_Agreement = true;
    Controller().LoadGame();
    Frames(6);
    EXPECT_EQ(game.created, 1);
    EXPECT_EQ(ActiveScene(), "Scene_Game");
}

TEST_F(SceneSwitch, TitleSwitchHasNoPanelNoFadeAndEndsWithTheTitleMusic) {
    Boot();
    Root().save_Common.MusicOn = true;
    SwitchToGame();
    Frames(70);
    Bgm().SetClip(Clip("bgm_InGamePlay"));
    Bgm().Play();
    Mark();

    InFrame([] { CS_SceneController::SceneController->LoadTitle(); });
    std::vector<bool> loading;
    for (int frame = 1; frame <= 7; ++frame) {
        if (frame > 1) Frames(1);
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_FALSE(PanelShown());
        EXPECT_FALSE(FadeShown());
        loading.push_back(Controller().b_SceneLoading);
        if (frame == 1) { EXPECT_EQ(Bgm().clip(), nullptr); }   // stopped at the end of the call's frame
        if (frame == 2) { EXPECT_EQ(Listed("Scene_Game"), 0); }
    }
    EXPECT_EQ(loading, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_EQ(game.destroyed, 1);
    EXPECT_EQ(title.created, 1);
    EXPECT_EQ(title.listedAtCreation, 1);
    EXPECT_EQ(Controller().list_LoadedSceneName, std::vector<std::string>{"Scene_Title"});
    EXPECT_EQ(ActiveScene(), "Scene_Title");
    EXPECT_EQ(Bgm().clip(), titleMusic);
    EXPECT_TRUE(Bgm().isPlaying());
    EXPECT_EQ(Logged("CRT_LoadGame"), 0);

    // And back to a game from the title.
    SwitchToGame();
    EXPECT_EQ(title.destroyed, 1);
    EXPECT_EQ(Controller().list_LoadedSceneName, std::vector<std::string>{"Scene_Game"});
}

TEST_F(SceneSwitch, TitleMusicWaitsSilentlyWhenMusicIsOff) {
    Boot();
    Root().save_Common.MusicOn = false;
    Controller().LoadTitle();
    Frames(8);
    EXPECT_EQ(ActiveScene(), "Scene_Title");
    EXPECT_EQ(Bgm().clip(), titleMusic);
    EXPECT_FALSE(Bgm().isPlaying());
}

TEST_F(SceneSwitch, UnloadAllLoadedSceneStopsTheMusicAndEmptiesTheList) {
    Boot();
    SwitchToGame();
    Bgm().SetClip(Clip("bgm_InGamePlay"));
    Bgm().Play();

    Controller().UnloadAllLoadedScene();
    EXPECT_TRUE(Controller().list_LoadedSceneName.empty());
    EXPECT_FALSE(Bgm().isPlaying());
    EXPECT_EQ(Bgm().clip(), nullptr);
    EXPECT_EQ(Listed("Scene_Game"), 1);   // the unload is a request
    Frames(1);
    EXPECT_EQ(Listed("Scene_Game"), 0);
    EXPECT_EQ(game.destroyed, 1);
    EXPECT_EQ(ActiveScene(), "Master");

    // The next switch has nothing left to unload and still ends with one scene listed.
    SwitchToGame();
    EXPECT_EQ(Controller().list_LoadedSceneName, std::vector<std::string>{"Scene_Game"});
}

TEST_F(SceneSwitch, MissingGameSceneIsLoggedAndTheSwitchStillEnds) {
    engine.reset();
    engine = std::make_unique<Engine>();
    RegisterTestScenes(false);
    Boot();
    Controller().LoadGame();
    Frames(6);
    EXPECT_FALSE(Controller().b_SceneLoading);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(ActiveScene(), "Master");
    EXPECT_EQ(Logged("scene Scene_Game is not among the scenes; the active scene stays as it was"), 1);
}

} // namespace
