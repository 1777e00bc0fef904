// The game-over chain and the skin toggle on the real game scene, booted through the start-up
// and played with the driver's "place" command: the wiring of the scene, not just the rules.
#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "scenes/GameUi.h"
#include "scenes/sound/SoundBank.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

#include <fstream>

using nlohmann::json;

namespace {

class GameScene : public DriverFixture {
protected:
    void StartGameScene() {
        Start();
        for (int i = 0; i < 400 && !CS_PlayController::PlayController; ++i) Frames(1);
        ASSERT_TRUE(CS_PlayController::PlayController) << "the game scene never loaded";
        Frames(2);
        CS_GameInstance::GameInstance->save_Common.SoundOn = true;
        CS_GameInstance::GameInstance->save_Common.VibrationOn = true;
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        for (int i = 0; i < 30 && !Play().CurrentBubble; ++i) Frames(1);
        ASSERT_NE(Play().CurrentBubble, nullptr) << "no piece was dealt";
        State();
    }
    static CS_PlayController& Play() { return *CS_PlayController::PlayController; }
    int Place(int level, float x, float y, bool firstContact) {
        return Send({{"op", "place"}, {"level", level}, {"x", x}, {"y", y}, {"firstContact", firstContact}}).value("index", -1);
    }
};

TEST_F(GameScene, AFirstContactAboveTheLineEndsOnTheGameOverPanel) {
    StartGameScene();
    const float line = State()["gameplay"]["dangerLineY"];
    const int flagged = Place(3, 0, line + 1.6f, true);
    Place(0, 0, line + 0.3f, false);
    CS_Bubble* held = Play().CurrentBubble;
    ASSERT_EQ(State()["gameOver"]["stage"], "playing");

    // Every stage in order, each seen in some frame's state, until the panel shows.
    std::vector<std::string> stages;
    bool failureFelt = false, soundPlayed = false;
    int frozenAt = -1, panelAt = -1;
    for (int frame = 0; frame < 400 && panelAt < 0; ++frame) {
        Frames(1);
        const json state = State();
        const std::string stage = state["gameOver"]["stage"];
        if (stages.empty() || stages.back() != stage) stages.push_back(stage);
        failureFelt |= Has(state["haptics"], "Failure");
        soundPlayed |= Has(state["audio"]["effects"], mb::sound::Sounds().GameOver->name());
        if (stage != "playing" && frozenAt < 0) {
            frozenAt = frame;
            EXPECT_EQ(state["deadBubble"], flagged);
            EXPECT_FALSE(state["audio"]["playing"]);
            EXPECT_FALSE(held->gameObject()->activeSelf());
            EXPECT_EQ(state["save"]["PlayCount"], 1);
        }
        if (state["gameOver"]["panelShowing"]) panelAt = frame;
    }
    ASSERT_GE(frozenAt, 0) << "the game never ended";
    ASSERT_GE(panelAt, 0) << "the panel never showed";
    EXPECT_EQ(stages.back(), "panelShown");
    // The capture's two frames show as "frozen" only when the scene has a capture view.
    for (const char* stage : {"iris", "waitBeforeAds"}) EXPECT_TRUE(Has(json(stages), stage)) << stage;
    EXPECT_TRUE(failureFelt);
    EXPECT_TRUE(soundPlayed);
    // Up to two frames for the capture, 1 s of iris and 1 s of waiting, on 1/60 s frames.
    EXPECT_GE(panelAt - frozenAt, 119);
    EXPECT_LE(panelAt - frozenAt, 125);
    for (const CS_Bubble* piece : Play().list_Active_Bubbles) EXPECT_TRUE(piece->rb == nullptr || piece->rb->isKinematic());
}

TEST_F(GameScene, TheSkinToggleDressesEveryPieceInPlayWithTheCatFaces) {
    StartGameScene();
    Place(4, -2, -4, false);
    Place(6, 2, -4, false);
    Frames(2);
    Play().Click_SkinToggle();
    EXPECT_EQ(CS_GameInstance::GameInstance->save_Common.SkinName, "Cat");
    std::ifstream in(folder / "UserData_Common.json");
    EXPECT_EQ(json::parse(in)["SkinName"], "Cat");
    int shown = 0;
    for (const CS_Bubble* piece : Play().pool_Bubble) {
        if (!piece->gameObject()->activeSelf()) continue;
        ++shown;
        EXPECT_EQ(piece->sprite_Default, SizedPieceFace(1, piece->myNumber, 0)) << "level " << piece->myNumber;
        EXPECT_EQ(piece->sr_Main->sprite, piece->sprite_Default);
    }
    EXPECT_GE(shown, 4) << "the held, the next and the two placed pieces";
}

} // namespace
