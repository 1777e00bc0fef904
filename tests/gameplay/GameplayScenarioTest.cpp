// The heart of a game through the headless driver: merges and their score, the last level,
// chains, the deal timing and the level-7 interval, a full pool, the drag clamp, the first
// contact near the danger line, the merge pop and repeatable runs. Boards are a few pieces
// placed with the driver's "place" command; the game scene itself is the real one.
#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_FirebaseController.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "scenes/sound/SoundBank.h"

#include <cmath>
#include <fstream>
#include <set>

using nlohmann::json;

namespace {

constexpr double kTick = 1.0 / 60000;

class GameplayScenario : public DriverFixture {
protected:
    /// Boots into the game scene (before the start button).
    void StartGameScene() {
        Start({"--size", "180x320"});   // a small surface: these boards are read, not looked at
        for (int i = 0; i < 400 && !Controller(); ++i) Frames(1);
        ASSERT_NE(Controller(), nullptr) << "the game scene never loaded";
        Frames(70);   // past the fade from black, which takes the presses while it shows
        ASSERT_EQ(Controller()->pool_Bubble.size(), 100u);
    }
    static CS_PlayController* Controller() { return CS_PlayController::PlayController.get(); }
    static int IndexOf(const CS_PlayController* pc, const CS_Bubble* b) {
        return static_cast<int>(std::find(pc->pool_Bubble.begin(), pc->pool_Bubble.end(), b) - pc->pool_Bubble.begin());
    }

    int Place(int level, float x, float y, float vx = 0, float vy = 0, bool firstContact = false) {
        json r = Send({{"op", "place"}, {"level", level}, {"x", x}, {"y", y}, {"vx", vx}, {"vy", vy}, {"firstContact", firstContact}});
        return r.value("index", -1);
    }
    static json PieceAt(const json& state, int index) {
        for (const json& p : state["pieces"])
            if (p["index"] == index) return p;
        return nullptr;
    }
    /// Runs frames one at a time until `done` holds for the state after a frame; returns that state.
    json FramesUntil(const std::function<bool(const json&)>& done, int maxFrames, json* merges = nullptr) {
        json state;
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            state = State();
            if (merges)
                for (const json& m : state["merges"]) merges->push_back(m);
            if (done(state)) return state;
        }
        ADD_FAILURE() << "condition not reached in " << maxFrames << " frames";
        return state;
    }
    void ClickStart() {
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        FramesUntil([](const json& s) { return !s["held"].is_null(); }, 10);
    }
    /// Screen pixels of a world point through the game camera.
    static mb::Vec2 Screen(float x, float y) {
        const mb::Vec3 p = mb::render::Camera::main()->WorldToScreenPoint({x, y, 0});
        return {p.x, p.y};
    }
    void Pointer(const char* action, mb::Vec2 at) {
        Send({{"op", "pointer"}, {"action", action}, {"x", at.x}, {"y", at.y}});
    }
};

// ---- merging and score ----------------------------------------------------------------------

struct MergeCase {
    const char* name;
    int level;
    float ax, ay, avx, avy;
    float bx, by, bvx, bvy;
    bool equalSpeeds;
};

TEST_F(GameplayScenario, TwoEqualPiecesMergeAtTheSlowerPlaceWithTheFasterVelocity) {
    const MergeCase cases[] = {
        {"one at rest, one rolling in", 2, -1.5f, -5.72f, 0, 0, 0.2f, -5.72f, -6, 0, false},
        {"falling onto a resting one", 3, 1, -5.55f, 0, 0, 1.3f, -3.0f, 0, -8, false},
        // Mirror images in mid-air: the same speed on both sides.
        {"equal speeds", 1, -0.55f, 0, 1, 0, 0.55f, 0, -1, 0, true},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartGameScene();
        const int a = Place(c.level, c.ax, c.ay, c.avx, c.avy);
        const int b = Place(c.level, c.bx, c.by, c.bvx, c.bvy);
        json merges = json::array();
        json state = FramesUntil([](const json& s) { return !s["merges"].empty(); }, 60, &merges);
        ASSERT_EQ(merges.size(), 1u);
        const json& m = merges[0];
        EXPECT_EQ(std::set<int>({m["a"]["index"].get<int>(), m["b"]["index"].get<int>()}), std::set<int>({a, b}));
        EXPECT_EQ(m["result"]["level"], c.level + 1);
        EXPECT_EQ(m["scoreAdded"], 1 << (c.level + 1));
        EXPECT_EQ(state["Score"], 1 << (c.level + 1));

        const float vA = std::hypot(m["a"]["vx"].get<float>(), m["a"]["vy"].get<float>());
        const float vB = std::hypot(m["b"]["vx"].get<float>(), m["b"]["vy"].get<float>());
        if (c.equalSpeeds) {
            ASSERT_FLOAT_EQ(vA, vB) << "the mirrored board did not give equal speeds";
        }
        const bool aSlower = vA < vB;
        const json& slower = aSlower ? m["a"] : m["b"];
        const json& faster = aSlower ? m["b"] : m["a"];
        EXPECT_EQ(m["result"]["x"], slower["x"]);
        EXPECT_EQ(m["result"]["y"], slower["y"]);
        // The blast pushes the new piece too: 1 unit per second away from the midpoint.
        const float mx = (m["a"]["x"].get<float>() + m["b"]["x"].get<float>()) / 2;
        const float my = (m["a"]["y"].get<float>() + m["b"]["y"].get<float>()) / 2;
        const float dx = slower["x"].get<float>() - mx, dy = slower["y"].get<float>() - my;
        const float d = std::hypot(dx, dy);
        EXPECT_NEAR(m["result"]["vx"].get<float>(), faster["vx"].get<float>() + dx / d, 1e-3);
        EXPECT_NEAR(m["result"]["vy"].get<float>(), faster["vy"].get<float>() + dy / d, 1e-3);

        // Only the new piece is left, in play, dynamic and solid, showing its merged face.
        ASSERT_EQ(state["pieces"].size(), 1u);
        const json& result = state["pieces"][0];
        EXPECT_TRUE(result["inPlay"]);
        EXPECT_EQ(result["bodyType"], "dynamic");
        EXPECT_FALSE(result["trigger"]);
        EXPECT_EQ(result["face"], "merged");
        EXPECT_EQ(state["audio"]["effects"].size() > 0, true);
        Stop();
    }
}

TEST_F(GameplayScenario, PiecesOfTheLastLevelDoNotMergeAndMakeNoDangerTest) {
    StartGameScene();
    const int last = Controller()->LevelCount() - 1;
    ASSERT_EQ(last, 10);
    // The upper piece carries the first-contact flag and meets the other within the sunset margin:
    // a piece of the same level never reaches the danger-line test.
    const int below = Place(last, 0, -3.55f);
    const int above = Place(last, 0, 2.6f, 0, -4, true);
    json state = FramesUntil([&](const json& s) { return !PieceAt(s, above)["firstContact"].get<bool>(); }, 60);
    Frames(30);
    state = State();
    EXPECT_TRUE(state["merges"].empty());
    EXPECT_EQ(state["Score"], 0);
    ASSERT_EQ(state["pieces"].size(), 2u);
    EXPECT_EQ(PieceAt(state, below)["face"], "shocked");
    EXPECT_EQ(PieceAt(state, above)["face"], "shocked");
    EXPECT_EQ(state["audio"]["music"], mb::sound::Sounds().InGameMusic->name());
    EXPECT_EQ(state["gameOverStage"], 0);
}

TEST_F(GameplayScenario, AMergeResultTouchingItsOwnLevelMergesAgain) {
    StartGameScene();
    Place(1, -0.5f, -5.9f);
    Place(1, 0.5f, -5.9f);
    Place(2, 0, -4.6f);   // rests on the pair; the level-2 result of the pair touches it
    json merges = json::array();
    json state = FramesUntil([](const json& s) { return s["pieces"].size() == 1; }, 120, &merges);
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(merges[0]["result"]["level"], 2);
    EXPECT_EQ(merges[1]["result"]["level"], 3);
    EXPECT_EQ(merges[1]["a"]["level"], 2);
    EXPECT_EQ(state["Score"], 4 + 8);
    EXPECT_EQ(state["pieces"][0]["level"], 3);
}

TEST_F(GameplayScenario, TheMergeLogShowsTheLevelsAsTheMergeReadThem) {
    StartGameScene();
    // The second merge finds the entry of one of its own pieces free again and makes its result there.
    Place(1, -0.5f, -5.9f);
    Place(1, 0.5f, -5.9f);
    Place(2, 0, -4.6f);
    json merges = json::array();
    FramesUntil([](const json& s) { return s["pieces"].size() == 1; }, 120, &merges);
    ASSERT_EQ(merges.size(), 2u);
    const json& chain = merges[1];
    const int reused = chain["result"]["index"];
    ASSERT_TRUE(reused == chain["a"]["index"] || reused == chain["b"]["index"]) << chain;
    for (const json& m : merges) {
        SCOPED_TRACE(m.dump());
        EXPECT_EQ(m["a"]["level"], m["result"]["level"].get<int>() - 1);
        EXPECT_EQ(m["b"]["level"], m["result"]["level"].get<int>() - 1);
    }
}

TEST_F(GameplayScenario, AMergeResultPopsInOverATenthOfASecondOfGameTime) {
    StartGameScene();
    Place(0, -0.4f, -6.05f);
    Place(0, 0.4f, -6.05f);
    json state = FramesUntil([](const json& s) { return !s["merges"].empty(); }, 30);
    const float first = state["pieces"][0]["scale"];
    EXPECT_GE(first, 0.7f);
    EXPECT_LT(first, 1.0f);

    mb::engine::Time::SetTimeScale(0);   // the pop stands still while game time does
    Frames(1);
    const float paused = State()["pieces"][0]["scale"];
    EXPECT_LT(paused, 1.0f);
    Frames(20);
    EXPECT_FLOAT_EQ(State()["pieces"][0]["scale"].get<float>(), paused);
    mb::engine::Time::SetTimeScale(1);
    Frames(8);
    EXPECT_EQ(State()["pieces"][0]["scale"], 1.0f);
}

// ---- dealing --------------------------------------------------------------------------------

TEST_F(GameplayScenario, TheNextHeldPieceIsDealtInTheFirstStepStrictlyAfterThreeTenths) {
    StartGameScene();
    Frames(120);
    EXPECT_TRUE(State()["held"].is_null()) << "dealt before the start button";
    ClickStart();
    json state = State();
    const json next = state["next"];
    ASSERT_FALSE(next.is_null());

    Pointer("down", Screen(0, 0));
    Frames(1);
    EXPECT_TRUE(State()["gameplay"]["guideLine"]);
    // Release at a game time that is a multiple of 0.1 s, so that drop + 0.3 s is a physics step.
    for (int i = 0; i < 10; ++i) {
        const long ticks = std::lround(State()["clock"].get<double>() * 60000);
        if (ticks % 6000 == 0) break;
        Frames(1);
    }
    const double t = State()["clock"];
    const int dropped = state["held"];
    Pointer("up", Screen(0, 0));
    Frames(1);
    state = State();
    EXPECT_NEAR(state["lastDropedTime"].get<double>(), t, kTick);
    EXPECT_TRUE(state["held"].is_null());
    EXPECT_FALSE(state["gameplay"]["guideLine"]);
    const json piece = PieceAt(state, dropped);
    EXPECT_EQ(piece["bodyType"], "dynamic");
    EXPECT_FALSE(piece["trigger"]);
    EXPECT_TRUE(piece["colliderEnabled"]);
    EXPECT_TRUE(piece["firstContact"]);
    EXPECT_TRUE(piece["inPlay"]);

    state = FramesUntil([](const json& s) { return !s["held"].is_null(); }, 40);
    EXPECT_NEAR(state["lastDealAt"].get<double>(), t + 0.32, kTick) << "dealt at " << state["lastDealAt"];
    EXPECT_EQ(state["held"], next) << "the held piece is the former next piece";
    EXPECT_FALSE(state["next"].is_null());
    EXPECT_NE(state["next"], next);
    const json held = PieceAt(state, state["held"]);
    EXPECT_EQ(held["scale"], 1.0f);
    EXPECT_EQ(held["bodyType"], "kinematic");
    EXPECT_EQ(held["vx"], 0.0f);
    EXPECT_EQ(held["vy"], 0.0f);
    EXPECT_EQ(held["spin"], 0.0f);
}

TEST_F(GameplayScenario, LevelSevenComesAtTheTunedInterval) {
    struct Case {
        int interval;
        bool taken;                 // a negative interval is refused and the last one, 0, stays
        std::vector<bool> sevens;   // which of the deals are level 7
    };
    const Case cases[] = {
        {3, true, {false, false, false, true, false, false, false, true}},
        {1, true, {false, true, false, true, false, true}},
        {0, true, std::vector<bool>(20, false)},
        {-2, false, std::vector<bool>(20, false)},
    };
    StartGameScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        const json answer = driver->Handle(json{{"op", "tuning"}, {"bubble_7_Interval", c.interval}}.dump());
        EXPECT_EQ(answer["ok"], c.taken) << answer;
        EXPECT_EQ(CS_FirebaseController::FirebaseController->bubble_7_Interval, c.taken ? c.interval : 0);
        Controller()->countAfterBubble7 = 0;
        for (size_t i = 0; i < c.sevens.size(); ++i) {
            const int level = Controller()->GetNextBubble();
            if (c.sevens[i]) {
                EXPECT_EQ(level, 7) << "deal " << i;
            } else {
                EXPECT_TRUE(level >= 0 && level <= 4) << "deal " << i << " gave " << level;
            }
        }
    }
}

TEST_F(GameplayScenario, PoolSearchIsCyclicAndFindsNothingWhenEveryEntryIsShown) {
    struct Case {
        std::vector<int> shown;
        int start;
        int expected;
    };
    std::vector<int> all(100);
    for (int i = 0; i < 100; ++i) all[static_cast<size_t>(i)] = i;
    const Case cases[] = {
        {{0, 1, 2}, 1, 3},
        {{98, 99}, 98, 0},
        {{}, 100, 0},
        {all, 37, -1},
    };
    StartGameScene();
    CS_PlayController* pc = Controller();
    for (const Case& c : cases) {
        for (int i : c.shown) pc->pool_Bubble[static_cast<size_t>(i)]->gameObject()->SetActive(true);
        pc->currentBubbleIndex = c.start;
        EXPECT_EQ(pc->GetNextBubblePoolIndex(), c.expected) << "start " << c.start;
        for (int i : c.shown) pc->pool_Bubble[static_cast<size_t>(i)]->gameObject()->SetActive(false);
    }
}

TEST_F(GameplayScenario, WithEveryPoolEntryInUseNothingIsDealtUntilOneIsFree) {
    StartGameScene();
    ClickStart();
    // The held and the next piece take two entries; 98 more fall far outside the box, apart.
    for (int i = 0; i < 98; ++i) ASSERT_GE(Place(0, 1000.0f + 20.0f * static_cast<float>(i), 0), 0);
    json state = State();
    const json next = state["next"];
    Pointer("down", Screen(0, 0));
    Frames(1);
    Pointer("up", Screen(0, 0));
    Frames(40);
    state = State();
    EXPECT_TRUE(state["held"].is_null());
    EXPECT_EQ(state["next"], next);
    EXPECT_EQ(state["pieces"].size(), 100u);

    // One entry leaves play: the next step deals.
    CS_PlayController* pc = Controller();
    CS_Bubble* freed = pc->list_Active_Bubbles.back();
    freed->gameObject()->SetActive(false);
    std::erase(pc->list_Active_Bubbles, freed);
    Frames(2);
    state = State();
    EXPECT_EQ(state["held"], next);
    ASSERT_FALSE(state["next"].is_null());
    // The new next piece reuses an entry that was falling fast: it starts at rest, where it was put.
    const json reused = PieceAt(state, state["next"]);
    EXPECT_EQ(reused["index"], IndexOf(pc, freed));
    EXPECT_EQ(reused["vx"], 0.0f);
    EXPECT_EQ(reused["vy"], 0.0f);
    EXPECT_EQ(reused["spin"], 0.0f);
    EXPECT_EQ(reused["y"], 10000.0f);
}

TEST_F(GameplayScenario, ADealLongAfterThePlayStartAsksForTheStartButtonPlacementNextGame) {
    StartGameScene();
    CS_PlayController* pc = Controller();
    pc->playStatedTime = mb::engine::Time::time() - 121.0;
    Frames(30);
    EXPECT_FALSE(State()["save"]["b_NeedShowAds"]) << "set in a step that dealt nothing";
    ClickStart();
    EXPECT_TRUE(State()["save"]["b_NeedShowAds"]);
    EXPECT_TRUE(nlohmann::json::parse(std::ifstream(folder / "UserData_Common.json"))["b_NeedShowAds"]);

    // The next game's start button requests the placement; its continuation clears the flag.
    Stop();
    StartGameScene();
    EXPECT_TRUE(State()["save"]["b_NeedShowAds"]);
    Send({{"op", "click"}, {"name", "Click_StartButton"}});
    Frames(3);
    const json state = State();
    EXPECT_FALSE(state["save"]["b_NeedShowAds"]);
    bool continued = false;
    for (const json& line : state["log"]) continued = continued || line["text"] == "After Ads : Continue";
    EXPECT_TRUE(continued);
    EXPECT_EQ(state["timeScale"], 1.0);
}

// ---- drag -----------------------------------------------------------------------------------

TEST_F(GameplayScenario, TheDraggedPieceStaysInsideTheBoxAtSpawnHeight) {
    struct Case {
        float percent;
        float pointerX;
    };
    // -5.6 and 5.5 lie past the clamp yet on the 180 px wide screen (its edges are near x = -5.7 and 5.7).
    const Case cases[] = {{100, 4.9f}, {100, -5.6f}, {100, 0.3f}, {100, 5.5f}, {1500, 0}, {1500, 3}, {1500, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percent << "% at " << c.pointerX);
        StartGameScene();
        Send({{"op", "tuning"}, {"bubble_Size_Percent", c.percent}});
        ClickStart();
        json state = State();
        const float r = PieceAt(state, state["held"])["radius"];
        const float spawnY = state["gameplay"]["spawnY"];
        // The lower bound is tested first, so crossed bounds (r > 5) give r - 5 only below it.
        const float expected = c.pointerX < r - 5 ? r - 5 : (c.pointerX > 5 - r ? 5 - r : c.pointerX);
        Pointer("down", Screen(0, -2));
        Frames(1);
        Pointer("move", Screen(c.pointerX, -4));
        Frames(1);
        const json held = PieceAt(State(), state["held"]);
        EXPECT_NEAR(held["x"].get<float>(), expected, 1e-3) << "radius " << r;
        EXPECT_FLOAT_EQ(held["y"].get<float>(), spawnY);
        EXPECT_EQ(held["z"], 0.0f);
        Stop();
    }
}

// ---- first contact and the danger line -------------------------------------------------------

TEST_F(GameplayScenario, AFirstContactAboveTheDangerLineEndsTheGame) {
    enum class Outcome { GameOver, Sunset, Nothing };
    struct Case {
        const char* name;
        float y;             // the flagged level-3 piece's centre, relative to the line
        bool firstContact;
        Outcome outcome;
    };
    // Level 3 has radius 0.95, so the sunset margin reaches 2.95 below the line.
    const Case cases[] = {
        {"above the line", 1.6f, true, Outcome::GameOver},
        {"above the line, flag already cleared", 1.6f, false, Outcome::Nothing},
        {"half a unit below", -0.5f, true, Outcome::Sunset},
        {"below the sunset margin", -3.5f, true, Outcome::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGameScene();
        const float line = State()["gameplay"]["dangerLineY"];
        // The flagged piece and a smaller one just under it, overlapping, falling together.
        const int flagged = Place(3, 0, line + c.y, 0, 0, c.firstContact);
        const int other = Place(0, 0, line + c.y - 1.3f);
        json state = FramesUntil([&](const json& s) { return PieceAt(s, other)["face"] == "shocked"; }, 10);
        EXPECT_FALSE(PieceAt(state, flagged)["firstContact"]) << "cleared by the first contact with a piece";
        if (c.outcome == Outcome::GameOver) {
            EXPECT_EQ(state["deadBubble"], flagged);
            EXPECT_NE(state["gameOverStage"], 0);
        } else {
            EXPECT_TRUE(state["deadBubble"].is_null());
            EXPECT_EQ(state["gameOverStage"], 0);
        }
        const auto& sounds = mb::sound::Sounds();
        EXPECT_EQ(state["audio"]["music"], (c.outcome == Outcome::Sunset ? sounds.CrisisMusic : sounds.InGameMusic)->name());
        Stop();
    }
}

TEST_F(GameplayScenario, ContactsWithTheFloorKeepTheFirstContactFlag) {
    StartGameScene();
    const float line = State()["gameplay"]["dangerLineY"];
    const int low = Place(0, 2, -5.9f, 0, -1, true);
    json state = FramesUntil([&](const json& s) { return PieceAt(s, low)["face"] == "shocked"; }, 30);
    EXPECT_TRUE(PieceAt(state, low)["firstContact"]);
    // Its later first contact with another level decides by its own height: here far below the line.
    Place(2, 2, -4.2f, 0, -2);
    state = FramesUntil([&](const json& s) { return !PieceAt(s, low)["firstContact"].get<bool>(); }, 60);
    EXPECT_TRUE(state["deadBubble"].is_null());
    EXPECT_LT(PieceAt(state, low)["y"].get<float>(), line);
}

// ---- repeatable runs ------------------------------------------------------------------------

TEST_F(GameplayScenario, TheSameSeedAndInputGiveTheSameGame) {
    auto play = [this] {
        StartGameScene();
        ClickStart();
        json merges = json::array();
        for (float x : {-3.5f, 3.5f, -3.2f, 0.0f, 3.1f, -0.4f, 2.0f, -2.0f, 0.6f, 4.0f}) {
            Pointer("down", Screen(x, 0));
            Frames(2);
            Pointer("up", Screen(x, 0));
            Frames(40);
            const json after = State();
            for (const json& m : after["merges"]) merges.push_back(m);
        }
        Frames(120);
        json state = State();
        for (const json& m : state["merges"]) merges.push_back(m);
        json game = {{"pieces", state["pieces"]}, {"Score", state["Score"]}, {"merges", merges}};
        Stop();
        std::filesystem::remove_all(folder);
        return game;
    };
    const json first = play();
    const json second = play();
    EXPECT_GT(first["pieces"].size(), 5u);
    EXPECT_EQ(first, second);
}

} // namespace
