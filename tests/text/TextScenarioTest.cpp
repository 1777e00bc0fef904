// The error popup and the language of the master interface in a whole headless run.
#include "Script/CS_SceneController.h"
#include "Script/UI/CS_UI_ErrorMessagePopup.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "tests/scenarios/DriverFixture.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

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

// The line the game-over check writes as it ends, on its way to the panel.
constexpr const char* kCheckEnded = "CS_FirebaseController.FirebaseController.RankinfoAtPlayEnd.Top1Score = ";

int CheckEnds(const json& state) {
    int n = 0;
    for (const json& line : state["log"])
        n += line["text"].get<std::string>().rfind(kCheckEnded, 0) == 0 ? 1 : 0;
    return n;
}

TEST_F(TextScenario, RetryOnScoreFailRunsTheGamesOwnScoreCheckAgainAndOkOnlyCloses) {
    Start({"--lang", "en_US"});
    for (int i = 0; i < 120 && State()["activeScene"] != "Scene_Game"; ++i) Frames(10);
    ASSERT_EQ(State()["activeScene"], "Scene_Game");
    Frames(120);

    // A real game over: the chain runs the check once, and it ends on the panel.
    Send({{"op", "gameOver"}});
    json state;
    int checks = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(10);
        state = State();
        checks += CheckEnds(state);
        if (state["gameOver"]["stage"] == "panelShown") break;
    }
    ASSERT_EQ(state["gameOver"]["stage"], "panelShown");
    ASSERT_EQ(checks, 1);
    const json score = state["texts"]["text_Score"];

    for (const char* code : {"NetworkError", "WrongNickName"}) {
        SCOPED_TRACE(code);
        Send({{"op", "errorPopup"}, {"code", code}});
        Frames(1);
        EXPECT_EQ(State()["texts"]["text_Button"], "OK");
        Send({{"op", "click"}, {"name", "Click_Button_OK"}});
        Frames(60);
        state = State();
        EXPECT_TRUE(state["errorPopup"].is_null());
        EXPECT_EQ(CheckEnds(state), 0) << "OK only closes";
    }

    // "ScoreFail" is what the check raises when it fails; its Retry runs that same check again.
    Send({{"op", "errorPopup"}, {"code", "ScoreFail"}});
    Frames(1);
    EXPECT_EQ(State()["texts"]["text_Button"], "Retry");
    Send({{"op", "click"}, {"name", "Click_Button_OK"}});
    checks = 0;
    for (int i = 0; i < 12; ++i) {
        Frames(10);
        state = State();
        checks += CheckEnds(state);
    }
    EXPECT_EQ(checks, 1) << "one press, one more run of the check";
    EXPECT_TRUE(state["errorPopup"].is_null());
    EXPECT_EQ(state["gameOver"]["stage"], "panelShown");
    EXPECT_TRUE(state["gameOver"]["panelShowing"].get<bool>());
    EXPECT_EQ(state["texts"]["text_Score"], score) << "the same game's score, filled again";
}

// The popup's message as last laid out, one entry per drawn line.
// The message's lines as the last drawn frame laid them out (a capture draws the frame first).
std::vector<std::string> DrawnLines() {
    mb::render::Renderer::Current()->Capture();
    const CS_UI_ErrorMessagePopup* popup = CS_SceneController::SceneController->ErrorMessagePopup.get();
    return mb::ui::WrapText(popup->text_ErrorMessage->builtRequest());
}

TEST_F(TextScenario, EveryShowingOfThePopupBreaksTheMessageWhereTheTableSays) {
    Start({"--lang", "en_US"});
    Frames(12);
    struct Showing {
        const char* code;
        const char* firstLine;   // the table's text up to its backslash-n
    };
    const Showing showings[] = {
        {"NetworkError", "Network error."},
        {"NetworkError", "Network error."},   // the second showing is where the raw text used to show
        {"ScoreFail", "Couldn't save your score."},
    };
    for (size_t i = 0; i < std::size(showings); ++i) {
        const Showing& s = showings[i];
        SCOPED_TRACE(std::to_string(i + 1) + ". " + s.code);
        Send({{"op", "errorPopup"}, {"code", s.code}});
        Frames(1);
        const json state = State();
        ASSERT_EQ(state["errorPopup"], s.code);
        const std::string shown = state["texts"]["text_ErrorMessage"];
        EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
        ASSERT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
        EXPECT_EQ(shown.substr(0, shown.find('\n')), s.firstLine);

        const std::vector<std::string> lines = DrawnLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], s.firstLine) << "the break ends the first drawn line";
        for (const std::string& line : lines) EXPECT_EQ(line.find('\\'), std::string::npos) << line;

        Send({{"op", "click"}, {"name", "Click_Button_OK"}});
        Frames(1);
        EXPECT_TRUE(State()["errorPopup"].is_null());
    }
}

TEST_F(TextScenario, TheDriverRejectsAPopupRequestWithoutACode) {
    Start();
    Frames(12);
    EXPECT_EQ(driver->Handle(R"({"op":"errorPopup"})")["ok"], false);
    EXPECT_EQ(driver->Handle(R"({"op":"errorPopup","code":5})")["ok"], false);
}

} // namespace
