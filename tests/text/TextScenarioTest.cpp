// The error popup and the language of the master interface in a whole headless run.
#include "Script/CS_SceneController.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "platform/ui/Text.h"
#include "tests/scenarios/DriverFixture.h"

#include <fstream>

using nlohmann::json;

namespace {

using TextScenario = DriverFixture;

TEST_F(TextScenario, AStoredKoreanRecordShowsThePopupInKoreanWithItsFont) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "UserData_Common.json") << R"({"LocaleCode":"ko","SoundOn":true,"MusicOn":true})";
    Start({"--lang", "en_US"});
    Frames(12);
    json state = State();
    ASSERT_EQ(state["localeCode"], "ko");
    EXPECT_TRUE(state["errorPopup"].is_null());

    // The popup's texts were bound while hidden: the start-up re-apply gave them the Korean font.
    CS_UI_ErrorMessagePopup* popup = CS_SceneController::SceneController->ErrorMessagePopup.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->text_Button->font->name.find("_ko"), std::string::npos) << popup->text_Button->font->name;

    Send({{"op", "errorPopup"}, {"code", "NetworkError"}});
    Frames(1);
    state = State();
    EXPECT_EQ(state["errorPopup"], "NetworkError");
    EXPECT_EQ(state["texts"]["text_Button"], "확인");
    EXPECT_NE(state["texts"]["text_ErrorMessage"].get<std::string>().find("네트워크"), std::string::npos);
    EXPECT_EQ(state["texts"]["text_ErrorMessage"].get<std::string>().find("\\n"), std::string::npos)
        << "the binder turned the cell's backslash-n into a line break";

    Send({{"op", "click"}, {"name", "Click_Button_OK"}});
    Frames(1);
    EXPECT_TRUE(State()["errorPopup"].is_null());
}

TEST_F(TextScenario, RetryOnScoreFailRunsTheScoreCheckAgainAndOkOnlyCloses) {
    Start({"--lang", "en_US"});
    for (int i = 0; i < 120 && State()["activeScene"] != "Scene_Game"; ++i) Frames(10);
    ASSERT_EQ(State()["activeScene"], "Scene_Game");
    Frames(120);
    ASSERT_FALSE(Has(State()["objects"], "panel_GameOver"));

    for (const char* code : {"NetworkError", "WrongNickName"}) {
        SCOPED_TRACE(code);
        Send({{"op", "errorPopup"}, {"code", code}});
        Frames(1);
        EXPECT_EQ(State()["texts"]["text_Button"], "OK");
        Send({{"op", "click"}, {"name", "Click_Button_OK"}});
        Frames(120);
        const json state = State();
        EXPECT_TRUE(state["errorPopup"].is_null());
        EXPECT_FALSE(Has(state["objects"], "panel_GameOver")) << "OK only closes";
    }

    // With the backend online the check runs through to the game-over panel.
    Send({{"op", "errorPopup"}, {"code", "ScoreFail"}});
    Frames(1);
    EXPECT_EQ(State()["texts"]["text_Button"], "Retry");
    Send({{"op", "click"}, {"name", "Click_Button_OK"}});
    Frames(120);
    const json state = State();
    EXPECT_TRUE(Has(state["objects"], "panel_GameOver")) << "the check ran again and reached the game-over panel";
}

TEST_F(TextScenario, TheDriverRejectsAPopupRequestWithoutACode) {
    Start();
    Frames(12);
    EXPECT_EQ(driver->Handle(R"({"op":"errorPopup"})")["ok"], false);
    EXPECT_EQ(driver->Handle(R"({"op":"errorPopup","code":5})")["ok"], false);
}

} // namespace
