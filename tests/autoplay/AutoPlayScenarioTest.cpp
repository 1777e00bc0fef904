// The developer's automatic player in the real game scene, driven through the headless driver's
// keys as a developer's key presses arrive: hidden off the development machine, the time keys,
// where it drops the held piece on small boards placed with the driver, one player after a quick
// off and on, and nothing dropped after a game over.
#include "tests/scenarios/DriverFixture.h"

#include "Script/Game/CS_AutoPlay.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "scenes/GameUi.h"

#include <fstream>
#include <string>
#include <vector>

using nlohmann::json;
namespace L = game_layout;

namespace {

constexpr int kFramesPerSecond = 60;

class AutoPlayScenario : public DriverFixture {
protected:
    /// Boots into the game scene (before the start button) with this settings file's text.
    void StartGameScene(const std::string& settingsText, std::vector<std::string> extra = {}) {
        std::filesystem::create_directories(folder);
        const auto settings = folder / "developer-settings.json";
        std::ofstream(settings) << settingsText;
        std::vector<std::string> args = {"--size", "180x320", "--settings", settings.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        Start(args);
        for (int i = 0; i < 400 && !Controller(); ++i) Frames(1);
        ASSERT_NE(Controller(), nullptr) << "the game scene never loaded";
        Frames(70);   // past the fade from black
    }
    void StartOnDevelopmentMachine() {
        StartGameScene(R"({"developer": {"autoPlay": true}})", {"--platform", "editor"});
    }

    static CS_PlayController* Controller() { return CS_PlayController::PlayController.get(); }
    void Key(const char* name) { Send({{"op", "key"}, {"key", name}}); }
    void ClickStart() {
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        for (int i = 0; i < 10 && !Controller()->CurrentBubble; ++i) Frames(1);
        ASSERT_NE(Controller()->CurrentBubble, nullptr) << "no piece was dealt";
    }
    int Place(int level, float x, float y) {
        return Send({{"op", "place"}, {"level", level}, {"x", x}, {"y", y}}).value("index", -1);
    }
    /// A piece of `level` resting on the floor at x.
    int PlaceOnFloor(int level, float x) {
        return Place(level, x, L::kFloorY + L::kPieceRadius[static_cast<size_t>(level)] + 0.01f);
    }
    CS_Bubble* Piece(int index) { return Controller()->pool_Bubble[static_cast<size_t>(index)]; }
    float TimeScale() { return State()["timeScale"].get<float>(); }

    /// Runs frames one at a time until the held piece is dropped; the dropped piece as the drop
    /// left it (no physics step has run since), or nullptr after `maxFrames`.
    CS_Bubble* WaitForDrop(int maxFrames) {
        const mb::GameTime before = Controller()->lastDropedTime;
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            if (Controller()->lastDropedTime != before) return Controller()->list_Active_Bubbles.back();
        }
        return nullptr;
    }
    /// The frames (counted from the call) at which a piece was dropped during `frames` frames.
    std::vector<int> DropFrames(int frames) {
        std::vector<int> at;
        mb::GameTime last = Controller()->lastDropedTime;
        for (int i = 1; i <= frames; ++i) {
            Frames(1);
            if (Controller()->lastDropedTime != last) at.push_back(i);
            last = Controller()->lastDropedTime;
        }
        return at;
    }
    int Logged(const json& state, const std::string& text) {
        int n = 0;
        for (const json& line : state["log"]) n += line["text"] == text ? 1 : 0;
        return n;
    }
    /// The held piece hangs at the spawn height with z 0, and the guide line stands on it.
    void ExpectAtSpawnHeight(const CS_Bubble* dropped) {
        const mb::Vec3 at = dropped->gameObject()->position();
        EXPECT_FLOAT_EQ(at.y, L::kSpawnY);
        EXPECT_EQ(at.z, 0.0f);
        EXPECT_EQ(Controller()->go_GuideLine->position().x, at.x);
    }
};

// ---- off the development machine -------------------------------------------------------------

TEST_F(AutoPlayScenario, HiddenAndDeafUnlessTheDesktopRunHasTheDeveloperSetting) {
    struct Case {
        const char* name;
        const char* settings;
        std::vector<std::string> extra;
        bool shown;
        int warnings;   // the refused value is logged once
    } cases[] = {
        {"no developer setting", "{}", {}, false, 0},
        {"setting off", R"({"developer": {"autoPlay": false}})", {}, false, 0},
        {"setting of the wrong type", R"({"developer": {"autoPlay": "true"}})", {}, false, 1},
        {"setting on, but a device", R"({"developer": {"autoPlay": true}})", {"--platform", "android"}, false, 0},
        {"setting on, desktop", R"({"developer": {"autoPlay": true}})", {"--platform", "editor"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGameScene(c.settings, c.extra);
        const json booted = State();
        EXPECT_EQ(Has(booted["objects"], "CS_AutoPlay"), c.shown);
        EXPECT_EQ(Logged(booted, "settings: developer.autoPlay is not true or false; using the default"), c.warnings);
        ClickStart();
        Key("up");
        Key("a");
        Frames(1);
        EXPECT_FLOAT_EQ(TimeScale(), c.shown ? 11.0f : 1.0f);
        Key("down");   // keep a shown player from dropping: this case is about the keys being heard
        Frames(1);
        if (!c.shown) {
            EXPECT_EQ(WaitForDrop(3 * kFramesPerSecond), nullptr) << "the hidden player dropped a piece";
            const json state = State();
            EXPECT_EQ(Logged(state, "autoPlay DropPosition Check"), 0);
            EXPECT_FLOAT_EQ(state["timeScale"].get<float>(), 1.0f);
        }
        Stop();
    }
}

// ---- the time keys ---------------------------------------------------------------------------

TEST_F(AutoPlayScenario, TimeKeysActInTheirOrderWithinAFrame) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;   // all sent for the same frame
        float scale;
    } cases[] = {
        {"up adds 10", {"up"}, 11},
        {"right adds 1", {"right"}, 2},
        {"down stops time", {"down"}, 0},
        {"left slows to a tenth", {"left"}, 0.1f},
        {"up then right", {"right", "up"}, 12},
        // Down comes before left, whatever order the presses arrived in.
        {"down and left", {"left", "down"}, 0.1f},
        {"down undoes up in the same frame", {"down", "up"}, 0},
        {"left comes last", {"left", "right", "up"}, 0.1f},
    };
    StartOnDevelopmentMachine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mb::engine::Time::SetTimeScale(1);
        for (const char* key : c.keys) Key(key);
        Frames(1);
        EXPECT_FLOAT_EQ(TimeScale(), c.scale);
    }
}

TEST_F(AutoPlayScenario, StoppedTimeHoldsTheDropsUntilItIsRaised) {
    StartOnDevelopmentMachine();
    ClickStart();
    Key("a");
    Frames(1);
    ASSERT_NE(WaitForDrop(kFramesPerSecond + 1), nullptr);
    Key("down");
    EXPECT_EQ(WaitForDrop(10 * kFramesPerSecond), nullptr) << "a piece dropped while game time stood still";
    Key("right");   // 0 + 1: game time runs again
    EXPECT_NE(WaitForDrop(kFramesPerSecond + 1), nullptr);
    EXPECT_FLOAT_EQ(TimeScale(), 1.0f);
}

// ---- where the held piece goes ---------------------------------------------------------------

TEST_F(AutoPlayScenario, TheLeftmostPieceOfTheHeldLevelWins) {
    StartOnDevelopmentMachine();
    ClickStart();
    const int held = Controller()->CurrentBubble->myNumber;
    const int other = held + 1;
    const float rHeld = L::kPieceRadius[static_cast<size_t>(held)];
    const float rOther = L::kPieceRadius[static_cast<size_t>(other)];
    // Another level against the left wall meets the first rays; then the held level left of the
    // middle and again at the right wall.
    PlaceOnFloor(other, -L::kBoxHalfWidth + rOther);
    const int left = PlaceOnFloor(held, -L::kBoxHalfWidth + 2 * rOther + rHeld + 0.1f);
    const int right = PlaceOnFloor(held, L::kBoxHalfWidth - rHeld);
    Frames(kFramesPerSecond);
    ASSERT_LT(Piece(left)->gameObject()->position().x, 0.0f);
    ASSERT_GT(Piece(right)->gameObject()->position().x, 0.0f);
    State();   // the log from here on

    Key("a");
    const CS_Bubble* dropped = WaitForDrop(kFramesPerSecond + 1);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->myNumber, held);
    EXPECT_EQ(dropped->gameObject()->position().x, Piece(left)->gameObject()->position().x);
    ExpectAtSpawnHeight(dropped);
    const json state = State();
    EXPECT_EQ(Logged(state, "autoPlay DropPosition Check"), 1);
    EXPECT_EQ(Logged(state, "Same Bubble Found"), 1);
}

TEST_F(AutoPlayScenario, WithoutItsLevelInViewThePieceGoesOverTheFirstDeepestColumn) {
    StartOnDevelopmentMachine();
    ClickStart();
    ASSERT_LT(Controller()->CurrentBubble->myNumber, 5) << "dealt levels are 0 to 4";
    // Two pieces of levels never dealt leave the floor in view in two gaps; every floor ray is
    // equally deep, so the first of the left gap wins, not a later one.
    const int wallPiece = PlaceOnFloor(5, -L::kBoxHalfWidth + L::kPieceRadius[5]);
    PlaceOnFloor(6, 0.8f);
    Frames(kFramesPerSecond);
    const float gapStart = Piece(wallPiece)->gameObject()->position().x + L::kPieceRadius[5];
    State();

    Key("a");
    const CS_Bubble* dropped = WaitForDrop(kFramesPerSecond + 1);
    ASSERT_NE(dropped, nullptr);
    const float x = dropped->gameObject()->position().x;
    EXPECT_GT(x, gapStart);
    EXPECT_LE(x, gapStart + CS_AutoPlay::kRayStep + 1e-4f);
    ExpectAtSpawnHeight(dropped);
    const json state = State();
    EXPECT_EQ(Logged(state, "autoPlay DropPosition Check"), 1);
    EXPECT_EQ(Logged(state, "Same Bubble Found"), 0);
}

TEST_F(AutoPlayScenario, AnEmptyBoxGivesTheFirstRayRaisedByTheClampForLargePieces) {
    struct Case {
        const char* name;
        int sizePercent;
    } cases[] = {
        {"small pieces stay over the first ray", 50},
        {"pieces wider than 0.8 are kept off the wall", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOnDevelopmentMachine();
        Send({{"op", "tuning"}, {"bubble_Size_Percent", c.sizePercent}});
        ClickStart();
        const float r = Controller()->CurrentBubble->Radius();
        ASSERT_EQ(r > 0.8f, c.sizePercent > 100) << "radius " << r;
        Key("a");
        const CS_Bubble* dropped = WaitForDrop(kFramesPerSecond + 1);
        ASSERT_NE(dropped, nullptr);
        const float x = dropped->gameObject()->position().x;
        if (r > 0.8f) {
            EXPECT_FLOAT_EQ(x, r - L::kBoxHalfWidth);
        } else {
            EXPECT_EQ(x, CS_AutoPlay::kFirstRayX);
        }
        ExpectAtSpawnHeight(dropped);
        Stop();
    }
}

// ---- one player at a time --------------------------------------------------------------------

TEST_F(AutoPlayScenario, OffAndOnWithinASecondLeavesOnePlayerDroppingOnceASecond) {
    StartOnDevelopmentMachine();
    ClickStart();
    Key("a");   // on
    Frames(30);
    Key("a");   // off, within the first player's wait
    Frames(10);
    Key("a");   // on again: the waiting player must not drop too
    Frames(1);
    const std::vector<int> drops = DropFrames(8 * kFramesPerSecond);
    ASSERT_GE(drops.size(), 6u);
    for (size_t i = 1; i < drops.size(); ++i)
        EXPECT_GE(drops[i] - drops[i - 1], kFramesPerSecond) << "two drops " << drops[i] - drops[i - 1] << " frames apart";

    Key("a");   // off: nothing drops any more
    Frames(1);
    EXPECT_TRUE(DropFrames(3 * kFramesPerSecond).empty());
}

TEST_F(AutoPlayScenario, NothingDropsAfterAGameOver) {
    StartOnDevelopmentMachine();
    ClickStart();
    Key("a");
    ASSERT_NE(WaitForDrop(kFramesPerSecond + 2), nullptr);
    Send({{"op", "gameOver"}});
    Frames(1);
    ASSERT_NE(Controller()->gameOverStage, CS_PlayController::kPlaying);
    State();
    EXPECT_TRUE(DropFrames(8 * kFramesPerSecond).empty());
    const json state = State();
    EXPECT_EQ(Logged(state, "autoPlay DropPosition Check"), 0);
    EXPECT_TRUE(state["panels"]["gameOver"].get<bool>()) << "the game-over chain did not run to its panel";
}

} // namespace
