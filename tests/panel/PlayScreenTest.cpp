// The play screen's buttons on the real game scene: pause and continue, giving up, leaving, a new
// game from the game-over panel and the ranking; and the captions in the chosen language.
#include "tests/panel/PanelScene.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_TextBinder.h"
#include "Script/LocalizedText.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_PercentRanking.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"

#include <algorithm>

using nlohmann::json;

namespace {

class PlayScreen : public PanelScene {};

TEST_F(PlayScreen, PauseStopsTimeAndAudioAndContinueResumesBoth) {
    StartGameScene();
    json state = State();
    ASSERT_EQ(state["timeScale"], 1);
    ASSERT_FALSE(state["audio"]["paused"]);
    ASSERT_FALSE(state["panels"]["pause"]);

    Click("Click_PauseButton");
    Frames(1);
    state = State();
    EXPECT_EQ(state["timeScale"], 0);
    EXPECT_TRUE(state["audio"]["paused"]);
    EXPECT_TRUE(state["panels"]["pause"]);
    EXPECT_TRUE(Logged(state, "Time_Pause"));
    const double clock = state["clock"];
    Frames(10);
    EXPECT_EQ(State()["clock"], clock) << "game time ran while paused";

    Click("Click_ContinueButton");
    Frames(1);
    state = State();
    EXPECT_EQ(state["timeScale"], 1);
    EXPECT_FALSE(state["audio"]["paused"]);
    EXPECT_FALSE(state["panels"]["pause"]);
    EXPECT_TRUE(state["panels"]["main"]);
}

TEST_F(PlayScreen, ThePauseButtonDoesNothingWhileTimeStands) {
    StartGameScene();
    mb::engine::Time::SetTimeScale(0);
    Click("Click_PauseButton");
    Frames(1);
    const json state = State();
    EXPECT_FALSE(state["panels"]["pause"]);
    EXPECT_FALSE(state["audio"]["paused"]);
    EXPECT_FALSE(Logged(state, "Time_Pause"));
}

// Both ways to a new game end the life of this game scene and load a fresh one.
TEST_F(PlayScreen, RestartAndGiveUpEachLoadAFreshGame) {
    struct Row {
        const char* name;
        bool fromGameOver;   // else from the pause page
        const char* button;
        const char* logLine;
        const char* placement;   // the placement requested, or "" for none
    };
    const std::vector<Row> rows = {
        {"restart on the game-over panel", true, "go_Button_Retry_Wide", "NewGame", ""},
        {"give up on the pause page", false, "RestartGameAfterGivingUp", "After Ads : Retry", "Retry"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartGameScene();
        if (row.fromGameOver) {
            ASSERT_TRUE(EndGameOnPanel());
        } else {
            Click("Click_PauseButton");
            Frames(1);
        }
        CS_AdsController::AdsController->string_AdsCalledType.clear();
        // The old controller is marked: a new one may be made at the same address.
        constexpr int kOldGameMark = -424242;
        Play().Score = kOldGameMark;
        State();
        Click(row.button);
        Frames(1);
        EXPECT_EQ(mb::engine::Time::timeScale(), 1);
        bool logged = false;
        auto oldGameStays = [] { return !CS_PlayController::PlayController || CS_PlayController::PlayController->Score == kOldGameMark; };
        for (int i = 0; i < 400 && oldGameStays(); ++i) {
            Frames(1);
            logged |= Logged(State(), row.logLine);
        }
        EXPECT_TRUE(logged) << row.logLine;
        EXPECT_EQ(CS_AdsController::AdsController->string_AdsCalledType, row.placement);
        ASSERT_TRUE(CS_PlayController::PlayController) << "no new game scene";
        EXPECT_FALSE(oldGameStays()) << "the old game scene stayed";
        Frames(2);
        const json panels = State()["panels"];
        EXPECT_FALSE(panels["gameOver"]);
        EXPECT_FALSE(panels["pause"]);
        Stop();
        std::filesystem::remove_all(folder);
    }
}

TEST_F(PlayScreen, ExitRequestsBackToTitleAndLeavesForTheTitle) {
    StartGameScene();
    Click("Click_PauseButton");
    Frames(1);
    Click("ExitGame");
    Frames(10);
    const json state = State();
    EXPECT_TRUE(Logged(state, "Button Click ExitGame"));
    EXPECT_EQ(CS_AdsController::AdsController->string_AdsCalledType, "BackToTitle");
    EXPECT_EQ(state["timeScale"], 1);
    EXPECT_FALSE(state["audio"]["paused"]) << "the title's music is heard";
    EXPECT_EQ(state["activeScene"], "Scene_Title");
    EXPECT_FALSE(CS_PlayController::PlayController);
}

TEST_F(PlayScreen, TheRankingButtonPassesTheNicknameStepOnceAndOpensTheRankingEachTime) {
    StartGameScene();
    ASSERT_FALSE(State()["save"]["b_NickName"]);
    Click("Click_OpenRanking");
    Frames(2);
    json state = State();
    ASSERT_TRUE(state["account"]["nickNamePanel"]) << "the first press offers a nickname of the player's own";
    EXPECT_TRUE(state["account"]["nickNameChanging"]);
    EXPECT_TRUE(state["ranking"].is_null());

    // A blank name is refused and the panel stays.
    Click("Click_ChangeNickName");
    Frames(2);
    state = State();
    EXPECT_EQ(state["errorPopup"], "WrongNickName");
    EXPECT_TRUE(state["account"]["nickNamePanel"]);
    Click("Click_Button_OK");
    Frames(1);

    // The player presses the field, types a name with blanks around it and confirms.
    const json field = State()["account"]["nickNameField"];
    ASSERT_TRUE(field.is_object());
    const int x = static_cast<int>(field["x"].get<float>() + field["w"].get<float>() / 2);
    const int y = static_cast<int>(field["y"].get<float>() + field["h"].get<float>() / 2);
    Send({{"op", "pointer"}, {"action", "down"}, {"x", x}, {"y", y}});
    Send({{"op", "pointer"}, {"action", "up"}, {"x", x}, {"y", y}});
    Frames(1);
    Send({{"op", "text"}, {"text", " Neo\\n 네오 "}});
    Frames(1);
    Click("Click_ChangeNickName");
    Frames(30);
    state = State();
    const std::string typed = " Neo\\n 네오 ";
    EXPECT_FALSE(state["account"]["nickNamePanel"]);
    EXPECT_EQ(state["account"]["userName"], typed) << "stored exactly as typed";
    EXPECT_EQ(state["database"]["DB_Users"][state["account"]["userID"].get<std::string>()]["NickName"], typed);
    EXPECT_TRUE(state["ranking"].is_object()) << "the ranking opens once the name is stored";
    EXPECT_TRUE(state["save"]["b_NickName"]);
    EXPECT_EQ(Play().UI_GameOver->percentRanking->text_Num[0]->shownText(), typed)
        << "the game-over view's name label shows it, as typed";

    // The saved record holds it too, not just the live one; later presses open the ranking at once.
    Stop();
    StartGameScene();
    EXPECT_TRUE(State()["save"]["b_NickName"]);
    Click("Click_OpenRanking");
    Frames(30);
    state = State();
    EXPECT_FALSE(state["account"]["nickNamePanel"]);
    EXPECT_TRUE(state["ranking"].is_object());
    Click("Click_CloseRanking");
    Frames(1);
    EXPECT_TRUE(State()["ranking"].is_null());

    // On the game-over panel, the panel's own ranking button.
    ASSERT_TRUE(EndGameOnPanel());
    State();
    Click("Click_OpenRanking");
    Frames(30);
    EXPECT_TRUE(State()["ranking"].is_object()) << "the ranking panel opened";
}

TEST_F(PlayScreen, TheBannerOpensThePromotionalLinkAndRestartsItsLoop) {
    StartGameScene();
    ASSERT_TRUE(EndGameOnPanel());
    CS_UI_GameOver& view = *Play().UI_GameOver;
    view.skAnim_Banner = {"idle", false};
    view.AnimationStart();
    EXPECT_EQ(view.skAnim_Banner.track0, "play");
    EXPECT_TRUE(view.skAnim_Banner.loop);

    auto* opener = dynamic_cast<mb::device::RecordingUrlOpener*>(&mb::device::Device::Current().GetUrlOpener());
    ASSERT_NE(opener, nullptr);
    const size_t before = opener->Calls().size();
    view.Click_Banner();
    ASSERT_EQ(opener->Calls().size(), before + 1);
    EXPECT_EQ(opener->Calls().back(), kPromo);
}

TEST_F(PlayScreen, EveryCaptionShowsTheChosenLanguage) {
    // A Korean device sees the consent gate before the first game: give the record the consent.
    Start({"--lang", "ko_KR"});
    Frames(20);
    Stop();
    const std::filesystem::path record = folder / "UserData_Common.json";
    json saved = json::parse(std::ifstream(record));
    ASSERT_EQ(saved["LocaleCode"], "ko");
    saved["b_Agreement"] = true;
    std::ofstream(record) << saved.dump();
    StartGameScene({"--lang", "ko_KR"});
    ASSERT_EQ(State()["localeCode"], "ko");
    // The texts state shows what is drawn: the play screen's captions.
    const json texts = State()["texts"];
    EXPECT_EQ(texts["tmp_Score"], "점수");
    EXPECT_EQ(texts["tmp_NextFruit_Next"], "다음");
    EXPECT_EQ(texts["tmp_BestScore"], "최고");

    // The pause page and the game-over panel, each caption once it has been shown.
    Click("Click_PauseButton");
    Frames(1);
    Click("Click_ContinueButton");
    Frames(1);
    Play().Score = 10;   // a new best: the new-record view shows instead of the score title
    ASSERT_TRUE(EndGameOnPanel());
    Frames(1);
    struct Row {
        const char* object;
        const char* child;   // the caption under the object, or nullptr for the object itself
        const char* key;
        bool shown = true;   // a caption never shown keeps its own text until a language change
    };
    const std::vector<Row> rows = {
        {"tmp_Score", nullptr, "Score"},
        {"tmp_NextFruit_Next", nullptr, "Next"},
        {"tmp_BestScore", nullptr, "Best"},
        {"Click_OpenRanking", "caption", "Ranking"},
        {"tmp_Pause", nullptr, "Pause"},
        {"Click_ContinueButton", "caption", "Continue"},
        {"RestartGameAfterGivingUp", "caption", "GiveUp"},
        {"ExitGame", "caption", "Exit"},
        {"tmp_GameOver", nullptr, "GameOver"},
        {"go_Score_Title", nullptr, "Score", false},
        {"panel_NewRecord", nullptr, "NewRecord"},
        {"tmp_HighScore_Title", nullptr, "BestScore"},
        {"go_Button_Retry_Wide", "caption", "Restart"},
        {"Click_Share", "caption", "Share"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object);
        mb::engine::Object* o = Find(row.object);
        ASSERT_NE(o, nullptr);
        if (row.child) o = o->FindChild(row.child);
        ASSERT_NE(o, nullptr);
        const auto* text = o->GetComponent<mb::ui::Text>();
        ASSERT_NE(text, nullptr);
        const auto* binder = o->GetComponent<CS_TextBinder>();
        ASSERT_NE(binder, nullptr);
        EXPECT_EQ(binder->key, row.key);
        if (!row.shown) continue;
        EXPECT_EQ(text->text, GetLocalizedText(row.key));
        EXPECT_TRUE(std::any_of(text->text.begin(), text->text.end(), [](unsigned char c) { return c >= 0x80; }))
            << "not the Korean row: " << text->text;
    }
    // The percent line is written by the panel fill, not the table, yet takes the language's font.
    const auto* percent = Play().UI_GameOver->text_BeatUserPercent;
    const auto* bound = Find("tmp_GameOver")->GetComponent<mb::ui::Text>();
    EXPECT_NE(percent->font, nullptr);
    EXPECT_EQ(percent->font, bound->font);
}

} // namespace
