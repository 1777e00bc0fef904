// The sunset phase and the rank bar on the real game scene, driven through the headless driver:
// which first contacts near the danger line turn the look and the music, the cross-fade's
// progress, the sunset starting once per game, the danger line's blink until the game-over panel
// shows, and the rank bar's sliders and labels for a few scores against the top score.
#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_PercentRanking.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "scenes/sound/SoundBank.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

class SunsetScenario : public DriverFixture {
protected:
    /// Boots into the game scene; `backend` sets the season best and the top score on the backend
    /// manager, which the backend then holds and the score reads before the game bring back.
    void StartGameScene(const std::function<void(CS_FirebaseController&)>& backend = {}) {
        Start({"--size", "180x320"});   // a small surface: these boards are read, not looked at
        auto signedIn = [] {
            const CS_FirebaseController* fc = CS_FirebaseController::FirebaseController.get();
            return fc && fc->StartupStep() == "loginTime";
        };
        for (int i = 0; i < 400 && !signedIn(); ++i) Frames(1);
        ASSERT_TRUE(signedIn()) << "the start-up never passed the nickname";
        ASSERT_FALSE(Controller()) << "the game scene started before the backend values were set";
        if (backend) {
            CS_FirebaseController& fc = *CS_FirebaseController::FirebaseController;
            backend(fc);
            json tree = State()["database"];
            tree["_Season2"] = {{"DB_UserScore", {{fc.userID, {{"Score", fc.ScoreAtPlayStart.Score}}}}},
                                {"DB_RankInfo", {{"Top1Score", fc.Top1ScoreAtPlayStart}}}};
            Send({{"op", "database"}, {"tree", tree}});
        }
        for (int i = 0; i < 400 && !Controller(); ++i) Frames(1);
        ASSERT_NE(Controller(), nullptr) << "the game scene never loaded";
        Frames(70);   // past the fade from black
    }
    static CS_PlayController* Controller() { return CS_PlayController::PlayController.get(); }

    int Place(int level, float x, float y, bool firstContact) {
        json r = Send({{"op", "place"}, {"level", level}, {"x", x}, {"y", y}, {"firstContact", firstContact}});
        return r.value("index", -1);
    }
    float Line() { return State()["gameplay"]["dangerLineY"].get<float>(); }
    /// A flagged level-3 piece (radius 0.95) at `dy` from the danger line, overlapping a smaller
    /// piece just under it, so that its first contact with another level happens in the next step.
    void FirstContactAt(float dy, float x = 0) {
        const float y = Line() + dy;
        Place(3, x, y, true);
        Place(0, x, y - 1.3f, false);
    }
    static float Alpha(const json& state, const char* sprite) { return state["sunsetLook"][sprite]["alpha"].get<float>(); }
    static bool Shown(const json& state, const char* sprite) { return state["sunsetLook"][sprite]["shown"].get<bool>(); }
    /// Runs frames until the sunset look is on; the state of that frame (null when it never came).
    json FramesUntilSunset(int limit) {
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            json s = State();
            if (s["sunset"] == true) return s;
        }
        return nullptr;
    }
    static std::string Music(const json& state) { return state["audio"]["music"].get<std::string>(); }
};

constexpr int kFadeFrames = 120;   // 2 s of 1/60 s frames

// ---- the trigger -----------------------------------------------------------------------------

TEST_F(SunsetScenario, AFirstContactJustBelowTheDangerLineTurnsTheSunsetOn) {
    enum class Outcome { GameOver, Sunset, Nothing };
    struct Case {
        const char* name;
        float dy;   // the flagged level-3 piece's centre from the line; its margin is 0.95 + 2 below
        Outcome outcome;
        bool musicOn = true;
    };
    const Case cases[] = {
        {"above the line", 0.5f, Outcome::GameOver},
        {"just below the line", -0.5f, Outcome::Sunset},
        {"just below the line, music off", -0.5f, Outcome::Sunset, false},
        {"near the margin's edge", -2.8f, Outcome::Sunset},
        {"below the margin", -3.2f, Outcome::Nothing},
    };
    const auto& sounds = mb::sound::Sounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGameScene();
        json state = State();
        ASSERT_EQ(state["sunset"], false) << "the game starts in the day look";
        ASSERT_FALSE(Shown(state, "line"));
        CS_GameInstance::GameInstance->save_Common.MusicOn = c.musicOn;
        FirstContactAt(c.dy);
        Frames(kFadeFrames + 10);
        state = State();
        const bool sunset = c.outcome == Outcome::Sunset;
        EXPECT_EQ(state["sunset"], sunset);
        EXPECT_EQ(Music(state), (sunset ? sounds.CrisisMusic : sounds.InGameMusic)->name());
        if (sunset) {
            EXPECT_EQ(state["audio"]["playing"], c.musicOn) << "the crisis clip is set even with music off";
        }
        EXPECT_EQ(state["gameOverStage"] != 0, c.outcome == Outcome::GameOver);
        // The settled sunset look: the twins opaque, the day box and frame gone, the line shown.
        EXPECT_EQ(Shown(state, "box"), !sunset);
        EXPECT_EQ(Shown(state, "frame"), !sunset);
        EXPECT_EQ(Shown(state, "boxSunset"), sunset);
        EXPECT_EQ(Shown(state, "frameSunset"), sunset);
        EXPECT_EQ(Shown(state, "line"), sunset);
        if (sunset) {
            EXPECT_FLOAT_EQ(Alpha(state, "bgSunset"), 1);
            EXPECT_FLOAT_EQ(Alpha(state, "boxSunset"), 1);
            EXPECT_FLOAT_EQ(Alpha(state, "frameSunset"), 1);
            EXPECT_FLOAT_EQ(state["sunsetLook"]["scoreCaptionAlpha"].get<float>(), 1);
        }
        Stop();
    }
}

TEST_F(SunsetScenario, TheCrossFadeIsHalfWayAfterOneSecondAndASecondTriggerDoesNotRestartIt) {
    StartGameScene();
    FirstContactAt(-0.5f);
    json state = FramesUntilSunset(5);
    ASSERT_FALSE(state.is_null()) << "no sunset";
    EXPECT_LT(Alpha(state, "bgSunset"), 0.02f) << "the fade starts from transparent";

    // The sequence's first pass ran in the trigger's frame; 59 more frames make 1 s of fade.
    Frames(59);
    state = State();
    for (const char* sprite : {"bgSunset", "boxSunset", "frameSunset", "box", "frame"}) {
        SCOPED_TRACE(sprite);
        EXPECT_NEAR(Alpha(state, sprite), 0.5f, 1e-4f);
    }
    EXPECT_NEAR(state["sunsetLook"]["scoreCaptionAlpha"].get<float>(), 0.5f, 1e-4f);
    EXPECT_FALSE(Shown(state, "line")) << "the line waits for the end of the fade";

    // Another qualifying first contact halfway through: the fade goes on from where it was.
    FirstContactAt(-0.5f, 3);
    float before = Alpha(state, "bgSunset");
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        const float now = Alpha(State(), "bgSunset");
        ASSERT_GT(now, before) << "the fade went back at frame " << i;
        before = now;
    }
    Frames(kFadeFrames);
    EXPECT_TRUE(Shown(State(), "line"));
}

TEST_F(SunsetScenario, TheDangerLineBlinksUntilTheGameOverPanelShows) {
    struct Case {
        const char* name;
        int panelAt;   // frames after the trigger's frame when the game-over panel shows; -1 never
        bool blinksAfterwards;
    };
    const Case cases[] = {
        {"no game over", -1, true},
        {"game over during the fade", 60, false},
        {"game over during a fade-out", kFadeFrames + 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGameScene();
        FirstContactAt(-0.5f);
        ASSERT_FALSE(FramesUntilSunset(5).is_null());
        std::vector<float> line;   // the line's alpha, one per frame after the trigger's frame
        for (int i = 1; i <= kFadeFrames + 200; ++i) {
            if (i == c.panelAt) Controller()->panel_GameOver->SetActive(true);
            Frames(1);
            json s = State();
            line.push_back(Shown(s, "line") ? Alpha(s, "line") : -1);
        }
        // The last 60 frames: a full blink cycle (0.1 s in, 0.9 s out) when it goes on.
        const auto tail = std::vector<float>(line.end() - 60, line.end());
        const auto [low, high] = std::minmax_element(tail.begin(), tail.end());
        ASSERT_GE(*low, 0) << "the line is shown after the fade";
        if (c.blinksAfterwards) {
            EXPECT_GT(*high, 0.9f);
            EXPECT_LT(*low, 0.05f);
            EXPECT_FLOAT_EQ(line[line.size() - 1], line[line.size() - 61]) << "one cycle per second";
        } else {
            EXPECT_FLOAT_EQ(*low, *high) << "the line stays still once the panel shows";
        }
        if (c.panelAt >= 0 && c.panelAt < kFadeFrames) {
            EXPECT_FLOAT_EQ(*low, 1) << "no blink at all";
        }
        if (c.panelAt >= kFadeFrames) {
            EXPECT_LT(*high, 0.05f) << "the cycle under way ends almost transparent";
        }
        Stop();
    }
}

TEST_F(SunsetScenario, StoppedGameTimeHoldsTheFadeAndTheRankBar) {
    StartGameScene([](CS_FirebaseController& backend) { backend.Top1ScoreAtPlayStart = 1000; });
    FirstContactAt(-0.5f);
    ASSERT_FALSE(FramesUntilSunset(5).is_null());
    Controller()->Score = 500;
    Frames(30);
    const json before = State();
    mb::engine::Time::SetTimeScale(0);
    Frames(60);
    const json held = State();
    mb::engine::Time::SetTimeScale(1);
    EXPECT_EQ(Alpha(held, "bgSunset"), Alpha(before, "bgSunset"));
    EXPECT_EQ(Alpha(held, "box"), Alpha(before, "box"));
    EXPECT_EQ(held["rankBar"]["running"]["value"], before["rankBar"]["running"]["value"]);
    Frames(10);
    EXPECT_GT(Alpha(State(), "bgSunset"), Alpha(held, "bgSunset")) << "the fade goes on with game time";
}

// ---- the rank bar ----------------------------------------------------------------------------

TEST_F(SunsetScenario, TheRankBarGlidesTowardsTheScoreShareAndLabelsWhatIsLeft) {
    struct Case {
        const char* name;
        int top, best, score;
        bool shown;
        float bestValue, afterOneFrame, settled;
        const char* label;
    };
    const Case cases[] = {
        {"start of a game", 1000, 250, 0, true, 0.25f, 0, 0, "TOP 100%"},
        {"a quarter of the top", 1000, 250, 250, true, 0.25f, 0.0125f, 0.25f, "TOP 75%"},
        {"the fraction is dropped", 1000, 0, 255, true, 0, 0.01275f, 0.255f, "TOP 74%"},
        {"above the top score", 1000, 1000, 1500, true, 1, 0.075f, 1, "TOP 0%"},
        {"no top score yet", 0, 0, 40, false, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGameScene([&](CS_FirebaseController& backend) {
            backend.Top1ScoreAtPlayStart = c.top;
            backend.ScoreAtPlayStart.Score = c.best;
        });
        json bar = State()["rankBar"];
        EXPECT_EQ(bar["best"]["shown"], c.shown);
        EXPECT_EQ(bar["running"]["shown"], c.shown);
        if (!c.shown) {
            Controller()->Score = c.score;
            Frames(30);
            bar = State()["rankBar"];
            EXPECT_FALSE(bar["label"]["shown"]) << "a hidden bar leaves its label alone";
            Stop();
            continue;
        }
        EXPECT_FLOAT_EQ(bar["best"]["value"].get<float>(), c.bestValue);
        EXPECT_FLOAT_EQ(bar["running"]["value"].get<float>(), 0);
        EXPECT_EQ(bar["label"]["texts"], json::array({"TOP 100%"}));

        Controller()->Score = c.score;
        Frames(1);   // one 1/60 s frame moves the bar by 3 × 1/60 of the way
        bar = State()["rankBar"];
        EXPECT_NEAR(bar["running"]["value"].get<float>(), c.afterOneFrame, 1e-6f);
        Frames(600);
        bar = State()["rankBar"];
        EXPECT_NEAR(bar["running"]["value"].get<float>(), c.settled, 1e-5f);
        EXPECT_FLOAT_EQ(bar["best"]["value"].get<float>(), c.bestValue) << "the best-score mark does not move";
        EXPECT_TRUE(bar["label"]["shown"]);
        EXPECT_EQ(bar["label"]["texts"], json::array({c.label}));
        Stop();
    }
}

TEST_F(SunsetScenario, TheGameOverPanelsRankLabelShowsTheNickname) {
    StartGameScene([](CS_FirebaseController& backend) {
        backend.Top1ScoreAtPlayStart = 1000;
        backend.userName = "Player_k2Jd9QmZx0";
    });
    Controller()->Score = 500;
    Controller()->GameOver_AfterNewRecordCheck();
    Frames(1);
    json bar = State()["rankBar"];
    EXPECT_TRUE(bar["panelLabel"]["shown"]);
    EXPECT_EQ(bar["panelLabel"]["texts"], json::array({"Player_k2Jd9QmZx0"}));
    EXPECT_EQ(bar["label"]["texts"], json::array({"TOP 97%"})) << "the play screen's label keeps its percentage";

    // Whatever number it is given, a nickname widget shows the name.
    CS_UI_PercentRanking* panelLabel = Controller()->UI_GameOver->percentRanking;
    panelLabel->Refresh(42);
    EXPECT_EQ(State()["rankBar"]["panelLabel"]["texts"], json::array({"Player_k2Jd9QmZx0"}));
    EXPECT_EQ(CS_UI_PercentRanking::PercentText(42), "TOP 42%");
}

} // namespace
