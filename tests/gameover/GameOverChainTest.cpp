// The game-over chain from the first contact above the danger line to the filled panel: its
// order and timing, the events and counters, the screenshot, the iris, the placement, and the
// faults it must survive (a second game over, a screenshot that cannot be written, a top score of 0).
#include "tests/gameover/GameOverBoard.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_FirebaseController.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/LocalizedText.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "platform/ui/Slider.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "scenes/sound/SoundBank.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/sdk/EventLog.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <filesystem>

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

using GameOverChain = GameOverBoard;

// The board has no picture element on its panel; the capture's tests give it one.
const mb::ui::Image* AddPanelPicture(CS_UI_Share& share) {
    mb::engine::Object* holder = share.gameObject()->CreateChild("rawImage_ScreenShot");
    holder->AddComponent<mb::ui::RectTransform>();
    share.rawImage_ScreenShot = holder->AddComponent<mb::ui::Image>();
    return share.rawImage_ScreenShot;
}

bool Logged(const json& state, const std::string& text) {
    for (const auto& line : state["log"])
        if (line["text"] == text) return true;
    return false;
}

TEST_F(GameOverChain, FirstContactAboveTheLineRunsTheWholeChainInOrder) {
    Play().Score = 12500;
    CS_Bubble* resting = Place(0, 3, {0, 3.5f}, false, false);
    CS_Bubble* dropped = Place(1, 0, {0.2f, 5.5f}, true, true);
    DealHeldAndNext(2, 3);
    CS_Bubble* held = Play().CurrentBubble;
    CS_Bubble* next = Play().nextBubble;
    NewEvents("analytics_events.jsonl", "name");
    NewEvents("appsflyer_events.jsonl", "event");
    NewEvents("airbridge_events.jsonl", "event");
    CS_Sound_Controller::Sound_Controller->PlayBgm(Play().bgm_InGamePlay);
    ASSERT_TRUE(State()["audio"]["playing"]);

    // The dropped piece falls onto the resting one, above the line: that frame ends the game.
    ASSERT_GE(FramesUntilStage(CS_PlayController::kFrozen, 120), 1);
    EXPECT_EQ(Play().DeadBubble, dropped);
    json state = State();
    EXPECT_FALSE(state["audio"]["playing"]) << "the music stops";
    EXPECT_TRUE(Has(state["audio"]["effects"], mb::sound::Sounds().GameOver->name()));
    EXPECT_EQ(Play().CurrentBubble, nullptr);
    EXPECT_EQ(Play().nextBubble, nullptr);
    EXPECT_FALSE(held->gameObject()->activeSelf());
    EXPECT_FALSE(next->gameObject()->activeSelf());
    for (CS_Bubble* piece : {resting, dropped}) {
        EXPECT_TRUE(piece->rb->isKinematic());
        EXPECT_EQ(piece->rb->velocity().x, 0);
        EXPECT_EQ(piece->rb->velocity().y, 0);
        EXPECT_EQ(piece->rb->angularVelocity(), 0);
        EXPECT_TRUE(piece->gameObject()->activeSelf()) << "frozen pieces stay on the board";
    }
    EXPECT_EQ(dropped->FaceShown(), 1) << "the losing piece looks shocked";
    EXPECT_FALSE(Play().panel_Main->activeSelf());
    EXPECT_FALSE(Play().go_Panel_Cheat->activeSelf());
    EXPECT_FALSE(Play().panel_CloseBanner->activeSelf());

    const json saved = SavedRecord();
    EXPECT_EQ(saved["PlayCount"], 1);
    EXPECT_EQ(saved["loged_BestScore"], 1000);
    EXPECT_EQ(saved["loged_BestScore_CPA"], 12500);
    Frames(1);   // the analytics worker has written by the next frame
    EXPECT_EQ(NewEvents("analytics_events.jsonl", "name"),
              (Strings{"play_0001", "score_100", "score_500", "score_1000", "score_5000_CPA", "score_7500_CPA",
                       "score_10000_CPA", "score_12500_CPA"}));
    EXPECT_EQ(NewEvents("airbridge_events.jsonl", "event"), (Strings{"Airbridge:airbridge.achieveLevel"}));
    EXPECT_EQ(NewEvents("appsflyer_events.jsonl", "event"),
              (Strings{"AppsFlyer:play_0001", "AppsFlyer:score_100", "AppsFlyer:score_500", "AppsFlyer:score_1000",
                       "AppsFlyer:score_5000_CPA", "AppsFlyer:score_7500_CPA", "AppsFlyer:score_10000_CPA",
                       "AppsFlyer:score_12500_CPA"}));
    json airbridge;
    for (const json& line : mb::sdk::EventLog::ReadLines(folder / "airbridge_events.jsonl")) airbridge = line;
    EXPECT_EQ(airbridge["values"], (json{{"score", 12500}, {"noads", 1}})) << "integers, not their digits";

    // The capture was written at the end of the game's frame, the haptic and the iris follow at
    // the end of the next one; this test has already run that frame to read the events.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / CS_UI_Share::kFileName));
    EXPECT_EQ(Play().gameOverStage, CS_PlayController::kIris);
    state = State();
    EXPECT_TRUE(Has(state["haptics"], "Failure"));
    ASSERT_TRUE(state["gameOver"]["iris"]["shown"]);
    EXPECT_NEAR(state["gameOver"]["iris"]["scale"].get<float>(), 151.5f, 0.01f);
    const mb::Vec3 point = Play().mainCamera->WorldToScreenPoint(dropped->gameObject()->position());
    EXPECT_NEAR(state["gameOver"]["iris"]["x"].get<float>(), point.x, 0.5f);
    EXPECT_NEAR(state["gameOver"]["iris"]["y"].get<float>(), point.y, 0.5f);

    // The iris closes over 1 s of game time: 60 passes, one per frame, then it rests at scale 1.5.
    Frames(30);
    const float halfway = State()["gameOver"]["iris"]["scale"].get<float>();
    EXPECT_GT(halfway, 1.5f);
    EXPECT_LT(halfway, 3.1f);
    EXPECT_EQ(FramesUntilStage(CS_PlayController::kWaitBeforeAds, 120), 30);
    EXPECT_FLOAT_EQ(State()["gameOver"]["iris"]["scale"].get<float>(), 1.5f);

    // Then 1 s of waiting, and the "GameOver" placement, whose continuation leads to the panel.
    Frames(59);
    EXPECT_EQ(Play().gameOverStage, CS_PlayController::kWaitBeforeAds);
    EXPECT_FALSE(Play().panel_GameOver->activeSelf());
    EXPECT_NE(CS_AdsController::AdsController->string_AdsCalledType, "GameOver");
    Frames(1);
    EXPECT_GE(Play().gameOverStage, CS_PlayController::kRecordCheck);
    EXPECT_EQ(CS_AdsController::AdsController->string_AdsCalledType, "GameOver");
    FinishRecordCheck();
    EXPECT_TRUE(Play().panel_GameOver->activeSelf());
    EXPECT_EQ(Play().gameOverStage, CS_PlayController::kPanelShown);
    EXPECT_EQ(Play().UI_GameOver->text_Score->text, "12500");
}

TEST_F(GameOverChain, ASecondGameOverWhileTheChainRunsIsIgnored) {
    Play().Score = 700;
    Place(0, 2, {0, 4}, false, false);
    Play().DeadBubble = Place(1, 0, {1, 4}, false, false);
    Play().GameOver();
    Frames(1);
    NewEvents("appsflyer_events.jsonl", "event");
    NewEvents("airbridge_events.jsonl", "event");
    ASSERT_EQ(Play().gameOverStage, CS_PlayController::kFrozen);

    Send({{"op", "gameOver"}});   // the developer quit button, in the next frame
    Frames(3);
    Play().GameOver();            // and once more during the iris
    EXPECT_EQ(Record().PlayCount, 1);
    EXPECT_TRUE(NewEvents("appsflyer_events.jsonl", "event").empty());
    EXPECT_TRUE(NewEvents("airbridge_events.jsonl", "event").empty());
    const json state = State();
    EXPECT_TRUE(Logged(state, "GameOver ignored: the game-over chain already runs"));
    EXPECT_EQ(state["gameOver"]["stage"], "iris");

    ASSERT_GT(FramesUntilStage(CS_PlayController::kRecordCheck, 200), 0);
    Frames(1);
    FinishRecordCheck();
    ASSERT_TRUE(Play().panel_GameOver->activeSelf());
    Play().GameOver();   // with the panel up, too
    EXPECT_EQ(Record().PlayCount, 1);
    EXPECT_EQ(Play().gameOverStage, CS_PlayController::kPanelShown);
}

TEST_F(GameOverChain, AScreenshotThatCannotBeWrittenStillReachesThePanel) {
    const mb::ui::Image* shot = AddPanelPicture(*Play().UI_Share);
    std::filesystem::create_directories(folder / CS_UI_Share::kFileName);   // a folder where the file goes
    Play().Score = 40;
    Play().DeadBubble = Place(0, 1, {0, 4}, false, false);
    Play().GameOver();
    Frames(1);
    const json state = State();
    bool reported = false;
    for (const auto& line : state["log"]) reported |= line["level"] == "error" &&
                                                      line["text"].get<std::string>().find("screenshot") != std::string::npos;
    EXPECT_TRUE(reported) << state["log"].dump();
    EXPECT_FALSE(Logged(state, "캡처가 완료되었습니다."));

    ASSERT_GT(FramesUntilStage(CS_PlayController::kRecordCheck, 200), 0);
    Frames(1);
    FinishRecordCheck();
    EXPECT_TRUE(Play().panel_GameOver->activeSelf());
    EXPECT_TRUE(std::filesystem::is_directory(folder / CS_UI_Share::kFileName)) << "nothing was removed";
    // The picture was taken all the same; the panel shows it rather than nothing.
    ASSERT_NE(shot->sprite, nullptr);
    EXPECT_GT(shot->sprite->texture->image().CountOpaque(), 0);
}

TEST_F(GameOverChain, ThePanelShowsExactlyThePicturesPixelsThatWereWritten) {
    // An older game's file must not be what the panel shows.
    mb::render::RgbaImage stale(4, 4);
    ASSERT_TRUE(stale.SavePng((folder / CS_UI_Share::kFileName).string()));
    Play().Score = 40;
    Play().DeadBubble = Place(0, 1, {0, 4}, false, false);
    const mb::ui::Image* shot = AddPanelPicture(*Play().UI_Share);
    Play().GameOver();
    for (int i = 0; i < 10 && !(shot->sprite && shot->sprite->texture->width() > 4); ++i) Frames(1);
    ASSERT_NE(shot->sprite, nullptr) << "no picture on the panel";
    const std::optional<mb::render::RgbaImage> written = mb::render::RgbaImage::LoadPng((folder / CS_UI_Share::kFileName).string());
    ASSERT_TRUE(written);
    const mb::render::RgbaImage& shown = shot->sprite->texture->image();
    EXPECT_GT(written->width(), 4);
    EXPECT_EQ(shown.width(), written->width());
    EXPECT_EQ(shown.height(), written->height());
    EXPECT_TRUE(shown == *written) << "the panel's picture differs from the file";
    EXPECT_GT(shown.CountOpaque(), 0) << "the picture is blank";
}

TEST_F(GameOverChain, AGameOverWithNoPieceAtAllStillEndsOnThePanel) {
    Play().GameOver();   // the developer quit before the first deal
    EXPECT_EQ(Play().DeadBubble, nullptr);
    ASSERT_GT(FramesUntilStage(CS_PlayController::kRecordCheck, 200), 0);
    EXPECT_FALSE(Play().rect_CircleMask->activeSelf()) << "no point to close the iris on";
    Frames(1);
    FinishRecordCheck();
    EXPECT_TRUE(Play().panel_GameOver->activeSelf());
}

TEST_F(GameOverChain, StoppedGameTimeHoldsTheIrisAndTheWait) {
    Play().DeadBubble = Place(0, 1, {0, 4}, false, false);
    Play().GameOver();
    ASSERT_GT(FramesUntilStage(CS_PlayController::kIris, 5), 0);
    Frames(10);
    mb::engine::Time::SetTimeScale(0);   // the pause page
    Frames(1);                            // the pass that adds the last running frame
    const float held = State()["gameOver"]["iris"]["scale"].get<float>();
    Frames(120);
    EXPECT_EQ(State()["gameOver"]["iris"]["scale"].get<float>(), held);
    EXPECT_EQ(Play().gameOverStage, CS_PlayController::kIris);

    mb::engine::Time::SetTimeScale(1);
    ASSERT_GT(FramesUntilStage(CS_PlayController::kWaitBeforeAds, 60), 0);
    mb::engine::Time::SetTimeScale(0);
    Frames(120);
    EXPECT_EQ(Play().gameOverStage, CS_PlayController::kWaitBeforeAds);
    mb::engine::Time::SetTimeScale(1);
    EXPECT_EQ(FramesUntilStage(CS_PlayController::kRecordCheck, 70), 60);
}

// The milestones and thresholds across games on one device: each row is one game over.
TEST_F(GameOverChain, MilestonesAndCpaThresholdsAreSentOncePerDeviceInOrder) {
    struct Game {
        int score;
        Strings events;
        int storedMilestone, storedCpa;
    };
    const std::vector<Game> games = {
        {700, {"score_100", "score_500"}, 500, 0},
        {400, {}, 500, 0},
        {5000, {"score_1000", "score_5000_CPA"}, 1000, 5000},
        {1000, {}, 1000, 5000},
        {7500, {"score_7500_CPA"}, 1000, 7500},
        {11000, {"score_10000_CPA"}, 1000, 10000},
        {40000, {"score_12500_CPA", "score_15000_CPA", "score_17500_CPA", "score_20000_CPA", "score_25000_CPA",
                 "score_30000_CPA"},
         1000, 30000},
        {90000, {}, 1000, 30000},
    };
    Play().log_Preset_PlayCount = {};
    NewEvents("analytics_events.jsonl", "name");
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE("game " + std::to_string(i + 1) + ", score " + std::to_string(games[i].score));
        Play().StopAllSequences();
        Play().UI_Share->StopAllSequences();
        Play().gameOverStage = CS_PlayController::kPlaying;
        Play().Score = games[i].score;
        Play().GameOver();
        Frames(1);
        EXPECT_EQ(NewEvents("analytics_events.jsonl", "name"), games[i].events);
        EXPECT_EQ(SavedRecord()["loged_BestScore"], games[i].storedMilestone);
        EXPECT_EQ(SavedRecord()["loged_BestScore_CPA"], games[i].storedCpa);
        EXPECT_EQ(SavedRecord()["PlayCount"], static_cast<int>(i) + 1);
    }
}

TEST_F(GameOverChain, AStoredMilestoneMissingFromTheListStartsTheScanAgain) {
    Record().loged_BestScore = 300;   // a value a later list no longer holds
    Play().Score = 600;
    Play().log_Preset_PlayCount = {};
    NewEvents("analytics_events.jsonl", "name");
    Play().GameOver();
    Frames(1);
    EXPECT_EQ(NewEvents("analytics_events.jsonl", "name"), (Strings{"score_100", "score_500"}));
    EXPECT_EQ(Record().loged_BestScore, 500);
}

TEST_F(GameOverChain, PlayEventsGoOutOnlyAtTheListedCounts) {
    struct Row {
        int countBefore;
        Strings events;
    };
    Play().log_Preset_Score = {};
    for (const Row& row : std::vector<Row>{{0, {"play_0001"}}, {1, {}}, {2, {"play_0003"}}, {12344, {"play_12345"}}}) {
        SCOPED_TRACE(row.countBefore);
        Play().log_Preset_PlayCount = {1, 3, 12345};
        Play().StopAllSequences();
        Play().UI_Share->StopAllSequences();
        Play().gameOverStage = CS_PlayController::kPlaying;
        Record().PlayCount = row.countBefore;
        NewEvents("analytics_events.jsonl", "name");
        Play().GameOver();
        Frames(1);
        EXPECT_EQ(NewEvents("analytics_events.jsonl", "name"), row.events);
        EXPECT_EQ(Record().PlayCount, row.countBefore + 1);
    }
}

// The panel fill: each row is a game's score against the best and the top score read before it.
TEST_F(GameOverChain, ThePanelComparesTheScoreWithTheBestAndTheTopScore) {
    struct Row {
        const char* name;
        int score, best, top;
        float sliderLast, sliderCurrent;
        const char* percent;
        const char* highScore;
        bool newRecord;
        int topAfter;
    };
    const std::vector<Row> rows = {
        {"below the best", 250, 500, 1000, 0.5f, 0.25f, "25", "500", false, 1000},
        {"equal to the best", 500, 500, 1000, 0.5f, 0.5f, "50", "500", false, 1000},
        {"a new best", 800, 500, 1000, 0.8f, 0.8f, "80", "800", true, 1000},
        {"above the top score", 1500, 500, 1000, 1, 1, "100", "1500", true, 1500},
        {"a fraction is dropped", 999, 0, 1000, 0.999f, 0.999f, "99", "999", true, 1000},
        {"top score 0", 0, 0, 0, 0, 0, "0", "0", false, 0},
    };
    const std::string fmt = GetLocalizedText("BeatUserPercent");
    ASSERT_NE(fmt.find("{0}"), std::string::npos);
    CS_FirebaseController& backend = *CS_FirebaseController::FirebaseController;
    CS_UI_GameOver& view = *Play().UI_GameOver;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Play().panel_GameOver->SetActive(false);
        Play().Score = row.score;
        backend.ScoreAtPlayStart.Score = row.best;
        backend.Top1ScoreAtPlayStart = row.top;
        Play().GameOver_AfterNewRecordCheck();
        EXPECT_TRUE(Play().panel_GameOver->activeSelf());
        EXPECT_EQ(view.text_Score->text, std::to_string(row.score));
        EXPECT_EQ(view.text_HighScore->text, row.highScore);
        ASSERT_NE(view.slider_Last, nullptr);
        ASSERT_NE(view.slider_Currnet, nullptr);
        EXPECT_FLOAT_EQ(view.slider_Last->value(), row.sliderLast);
        EXPECT_FLOAT_EQ(view.slider_Currnet->value(), row.sliderCurrent);
        EXPECT_FALSE(std::isnan(view.slider_Last->value()) || std::isnan(view.slider_Currnet->value()));
        EXPECT_EQ(view.text_BeatUserPercent->text, FormatText(fmt, {row.percent}));
        EXPECT_EQ(view.panel_NewRecord->activeSelf(), row.newRecord);
        EXPECT_EQ(view.go_Score_Title->activeSelf(), !row.newRecord);
        EXPECT_TRUE(view.go_Button_Retry_Wide->activeSelf());
        EXPECT_FALSE(view.go_Button_Retry->activeSelf());
        EXPECT_EQ(backend.Top1ScoreAtPlayStart, row.topAfter);
    }
}

TEST_F(GameOverChain, TheReviewPromptOpensAtTheThirdGameOnly) {
    for (int playCount : {1, 2, 3, 4}) {
        SCOPED_TRACE(playCount);
        Play().askReivewPopup->gameObject()->SetActive(false);
        Play().panel_GameOver->SetActive(false);
        Record().PlayCount = playCount;
        Play().GameOver_AfterNewRecordCheck();
        EXPECT_EQ(Play().askReivewPopup->gameObject()->activeSelf(), playCount == 3);
    }
}

TEST_F(GameOverChain, WithSoundOffTheMusicStillStopsAndNoSoundPlays) {
    Record().SoundOn = false;
    Record().VibrationOn = false;
    Play().DeadBubble = Place(0, 1, {0, 4}, false, false);
    Play().GameOver();
    Frames(2);
    const json state = State();
    EXPECT_FALSE(state["audio"]["playing"]);
    EXPECT_FALSE(Has(state["audio"]["effects"], mb::sound::Sounds().GameOver->name()));
    EXPECT_FALSE(Has(state["haptics"], "Failure"));
    EXPECT_EQ(Play().gameOverStage, CS_PlayController::kIris);
}

} // namespace
