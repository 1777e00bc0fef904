// From boot to the master scene, through the headless driver.
#include "Script/CS_FirebaseController.h"
#include "tests/scenarios/DriverFixture.h"

#include <cstdlib>
#include <fstream>

using nlohmann::json;

namespace {

using BootScenario = DriverFixture;

TEST_F(BootScenario, BootSceneHandsOverToTheMasterSceneAfterATenthOfASecond) {
    Start({"--lang", "ko_KR"});
    Frames(1);
    json state = State();
    EXPECT_EQ(state["scenes"], json::array({"Scene_Boot"}));
    EXPECT_TRUE(Has(state["objects"], "CS_PreScene"));

    Frames(6);   // 0.1 s of game time has passed at frame 7: the master scene is requested
    EXPECT_EQ(State()["scenes"], json::array({"Scene_Boot", "Scene_Master"}));
    Frames(1);   // it loads at the start of the next frame
    state = State();
    EXPECT_EQ(state["activeScene"], "Scene_Master");
    for (const char* manager : {"CS_GameInstance", "CS_SceneController", "CS_Sound_Controller", "CS_SkinController",
                                "CS_FirebaseController", "CS_AdsController", "CS_AppsFlyerControeller"}) {
        EXPECT_TRUE(Has(state["objects"], manager)) << manager;
    }
    EXPECT_FALSE(Has(state["objects"], "panel_Loading"));
    EXPECT_FALSE(Has(state["objects"], "agreementPopup"));

    Frames(2);
    state = State();
    EXPECT_EQ(state["save"]["LocaleCode"], "ko");
    EXPECT_EQ(state["localeCode"], "ko");
    EXPECT_EQ(state["timeScale"], 1.0);
    EXPECT_TRUE(std::filesystem::exists(folder / "UserData_Common.json"));
}

TEST_F(BootScenario, ARestartReadsTheRecordItWroteBefore) {
    Start({"--lang", "th_TH"});
    Frames(20);
    Stop();
    Start({"--lang", "fr_FR"});
    Frames(20);
    const json state = State();
    EXPECT_EQ(state["save"]["LocaleCode"], "th");
    bool loaded = false;
    for (auto& line : state["log"]) loaded |= line["text"] == "save file loaded";
    EXPECT_TRUE(loaded);
}

TEST_F(BootScenario, BadCommandsAreAnsweredWithAnError) {
    Start();
    for (const std::string bad : {"not json", "[1]", R"({"op":"nothing"})", R"({"op":"frames","n":-1})",
                                  R"({"op":"pointer","action":"press","x":1,"y":2})", R"({"op":"key","key":"z"})"}) {
        const json answer = driver->Handle(bad);
        EXPECT_EQ(answer["ok"], false) << bad;
        EXPECT_TRUE(answer["error"].is_string());
    }
}

TEST_F(BootScenario, TheBinaryAnswersOneLinePerCommand) {
    std::filesystem::create_directories(folder);
    const auto script = folder / "commands.jsonl";
    std::ofstream(script) << R"({"op":"frames","n":12})" << "\n"
                          << R"({"op":"state"})" << "\n"
                          << R"({"op":"screenshot","path":")" << (folder / "shot.png").string() << "\"}\n"
                          << R"({"op":"quit"})" << "\n";
    const auto out = folder / "answers.jsonl";
    const std::string command = std::string(MB_BINARY_DIR) + "/app/mergebox --headless --data-dir " +
                                (folder / "data").string() + " < " + script.string() + " > " + out.string() +
                                " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::vector<json> answers;
    for (std::string line; std::getline(in, line);) answers.push_back(json::parse(line));
    ASSERT_EQ(answers.size(), 4u);
    for (auto& a : answers) EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(answers[1]["scenes"], json::array({"Scene_Master"}));
    EXPECT_TRUE(std::filesystem::file_size(folder / "shot.png") > 0);
}

} // namespace

namespace {

TEST_F(BootScenario, DatabaseTreeIsSetAndShownOnTheLocalBackend) {
    Start();
    const json tree = {{"_Season2", {{"DB_RankInfo", {{"Rank10Score", 40}, {"ScoreCount", 12}, {"Top1Score", 900}}}}}};
    Send({{"op", "database"}, {"tree", tree}});
    Frames(1);
    EXPECT_EQ(State()["database"], tree);
    // Going offline is what the game sees: its own connection check fails, and comes back.
    Frames(10);   // the master scene and its backend manager are up
    ASSERT_TRUE(CS_FirebaseController::FirebaseController);
    EXPECT_TRUE(CS_FirebaseController::FirebaseController->IsInternetConnected());
    Send({{"op", "backend"}, {"offline", true}});
    EXPECT_FALSE(CS_FirebaseController::FirebaseController->IsInternetConnected());
    EXPECT_EQ(State()["database"], tree) << "going offline loses nothing";
    Send({{"op", "backend"}, {"offline", false}});
    EXPECT_TRUE(CS_FirebaseController::FirebaseController->IsInternetConnected());
    EXPECT_EQ(driver->Handle(R"({"op":"database"})")["ok"], false);
}

} // namespace
