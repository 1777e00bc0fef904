// The whole game, headless: the start-up ends by switching to the game scene behind the loading
// panel, and the fade image clears over the game's first second.
#include "tests/scenarios/DriverFixture.h"

using nlohmann::json;

namespace {

using GameStart = DriverFixture;

TEST_F(GameStart, FirstGameLoadsOnTopOfTheMasterSceneAndFadesIn) {
    Start({"--lang", "en_US"});
    // Each state carries the log lines since the one before.
    int frames = 0;
    bool panelSeen = false, loaded = false;
    for (json state = State(); frames < 900 && state["activeScene"] != "Scene_Game"; ++frames) {
        Frames(1);
        state = State();
        panelSeen |= Has(state["objects"], "panel_Loading") && Has(state["scenes"], "Scene_Game");
        for (auto& line : state["log"]) loaded |= line["text"] == "Scene_Game 로드완료";
    }
    ASSERT_LT(frames, 900) << "the start-up never reached the game scene";
    EXPECT_TRUE(panelSeen) << "the loading panel covers the frames of the switch";

    Frames(1);   // the switch's last step
    json state = State();
    EXPECT_EQ(state["scenes"], json::array({"Scene_Master", "Scene_Game"}));
    EXPECT_FALSE(Has(state["objects"], "panel_Loading"));
    EXPECT_TRUE(Has(state["objects"], "image_FadeOut"));
    EXPECT_TRUE(loaded);

    Frames(61);
    state = State();
    EXPECT_FALSE(Has(state["objects"], "image_FadeOut"));
    EXPECT_EQ(state["activeScene"], "Scene_Game");
}

} // namespace
