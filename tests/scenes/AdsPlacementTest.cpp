// Interstitial placements: the request sets game time running and pauses the audio; at the end
// of the same frame the loading panel goes, the placement's continuation runs, and the saved ad
// flag is cleared and written. And the banner hooks, which show nothing.
#include "tests/scenes/MasterFixture.h"

#include "Script/Game/CS_PlayController.h"

using namespace mb;
using namespace mb::engine;
using namespace scenes_test;

namespace {

class AdsPlacement : public MasterFixture {
protected:
    void SetUp() override {
        MasterFixture::SetUp();
        buildGameExtras = [](Scene& s) {
            auto* play = s.CreateObject("CS_PlayController")->AddComponent<CS_PlayController>();
            play->panel_Pause = s.CreateObject("panel_Pause");
            play->panel_CloseBanner = s.CreateObject("panel_CloseBanner");
        };
    }
    /// Boots and switches to the stand-in game scene with its play controller.
    void BootIntoGame() {
        Boot();
        Controller().LoadGame();
        Frames(70);
        ASSERT_TRUE(CS_PlayController::PlayController);
    }
    CS_AdsController& Ads() { return *CS_AdsController::AdsController; }
    CS_PlayController& Play() { return *CS_PlayController::PlayController; }
};

TEST_F(AdsPlacement, EachInterstitialRunsItsContinuationAtTheEndOfTheRequestFrame) {
    struct Row {
        std::string type;
        std::string line;    // the continuation's own log line, "" for none
        bool timeUnpause;    // the play screen's resume (pause page hidden)
        bool audioResumed;
    };
    const std::vector<Row> rows = {
        {"StartButton", "After Ads : Continue", true, true},
        {"Continue", "After Ads : Continue", true, true},
        {"Bonus_Bomb", "", true, true},
        {"GameOver", "", false, false},
        {"Retry", "After Ads : Retry", false, false},
        {"NewGame", "After Ads : NewGame", false, false},
        {"LoadGame", "After Ads : LoadGame", false, false},
        {"startbutton", "", false, false},   // names are compared exactly
        // Last: it starts the switch to the title, which takes the play screen away.
        {"BackToTitle", "After Ads : BackToTitle", false, true},
    };
    BootIntoGame();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        audio::AudioListener::SetPause(false);
        Play().panel_Pause->SetActive(true);
        Controller().panel_Loading->SetActive(true);
        Root().save_Common.b_NeedShowAds = true;
        Root().Save_Common_F();
        Time::SetTimeScale(0);
        Mark();

        InFrame([&] {
            Ads().ShowAds(row.type);
            // Within the request: time runs, audio pauses, the flag is already down, and the
            // continuation waits for the end of the frame.
            EXPECT_FALSE(Ads().b_AdsPlaying);
            EXPECT_EQ(Time::timeScale(), 1.0f);
            EXPECT_TRUE(audio::AudioListener::pause());
            EXPECT_EQ(Ads().string_AdsCalledType, row.type);
            EXPECT_EQ(Logged("AfterInterstitialClosed"), 1);
            EXPECT_TRUE(PanelShown());
            EXPECT_TRUE(Root().save_Common.b_NeedShowAds);
            if (!row.line.empty()) { EXPECT_EQ(Logged(row.line), 0); }
            EXPECT_EQ(Logged("Time_Unpause"), 0);
        });

        EXPECT_FALSE(PanelShown());
        if (!row.line.empty()) { EXPECT_EQ(Logged(row.line), 1); }
        for (const char* other : {"After Ads : Continue", "After Ads : Retry", "After Ads : NewGame", "After Ads : LoadGame",
                                  "After Ads : BackToTitle"})
            if (row.line != other) { EXPECT_EQ(Logged(other), 0) << other; }
        EXPECT_EQ(Logged("Time_Unpause"), row.timeUnpause ? 1 : 0);
        EXPECT_EQ(Play().panel_Pause->activeSelf(), !row.timeUnpause);
        EXPECT_EQ(audio::AudioListener::pause(), !row.audioResumed);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(Root().save_Common.b_NeedShowAds);
        EXPECT_EQ(SavedRecord()["b_NeedShowAds"], false);
        EXPECT_FALSE(Ads().b_AdsPlaying);
    }
}

TEST_F(AdsPlacement, ContinuationsThatReachThePlayScreenAreSkippedWithoutAGameScene) {
    Boot();
    ASSERT_FALSE(CS_PlayController::PlayController);
    Root().save_Common.b_NeedShowAds = true;
    for (const char* type : {"StartButton", "GameOver", "Bonus_Bomb"}) {
        SCOPED_TRACE(type);
        InFrame([&] { Ads().ShowAds(type); });
        EXPECT_EQ(Logged("Time_Unpause"), 0);
        EXPECT_FALSE(Root().save_Common.b_NeedShowAds);
        EXPECT_EQ(SavedRecord()["b_NeedShowAds"], false);
    }
}

TEST_F(AdsPlacement, HideBannerHidesThePlayScreensCloseButtonAndShowBannerShowsNothing) {
    BootIntoGame();
    Object* closeBanner = Play().panel_CloseBanner.get();
    ASSERT_TRUE(closeBanner->activeSelf());
    Ads().ShowBanner();
    EXPECT_TRUE(closeBanner->activeSelf());
    Ads().HideBanner();
    EXPECT_FALSE(closeBanner->activeSelf());

    // The title switch hides it in the call's own frame, before the game scene goes.
    closeBanner->SetActive(true);
    InFrame([] { CS_SceneController::SceneController->LoadTitle(); });
    ASSERT_TRUE(CS_PlayController::PlayController);
    EXPECT_FALSE(closeBanner->activeSelf());
    Frames(8);
    EXPECT_FALSE(CS_PlayController::PlayController);
    Ads().HideBanner();   // no game scene: nothing to hide, nothing breaks
}

} // namespace
