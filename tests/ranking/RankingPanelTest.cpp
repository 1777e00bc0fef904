// The ranking panel on the real game, opened with the play screen's ranking button over a known
// local database: competition ranks and backgrounds, the own row (real place or estimate), the
// panel's own sign-in, each failed read, no network, the countdown and the scroll position.
#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_SceneController.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/UI/Ranking/CS_Ranking_Panel.h"
#include "Script/UI/Ranking/CS_Ranking_Slide.h"
#include "platform/device/Device.h"
#include "platform/firebase/Backend.h"
#include "platform/services/Services.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

using nlohmann::json;
using namespace std::chrono;

namespace {

struct Entry {
    std::string key;   // "me" stands for the player's own id
    std::string name;
    json score;
};

class RankingPanel : public DriverFixture {
protected:
    void TearDown() override {
        DriverFixture::TearDown();
        mb::device::Device::Current().ResetToDefaults();
    }

    /// Starts the game, past the first-time nickname step of the ranking button, and waits
    /// until the start-up has reached the play screen and a game runs.
    void Boot(std::vector<std::string> args = {}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "UserData_Common.json") << R"({"b_NickName": true})";
        Start(args);
        for (int i = 0; i < 900 && !(CS_PlayController::PlayController && StartupDone()); ++i) Frames(1);
        ASSERT_TRUE(CS_PlayController::PlayController) << "the game scene never loaded";
        ASSERT_TRUE(CS_Ranking_Panel::instance) << "no ranking panel";
        Frames(2);
        // Game time runs once the game starts, and with it the fade from black ends.
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        for (int i = 0; i < 300 && Fading(); ++i) Frames(1);
        ASSERT_FALSE(Fading());
        uid = FBC().userID;
        ASSERT_FALSE(uid.empty());
        State();
    }
    static bool StartupDone() {
        return CS_FirebaseController::FirebaseController && CS_FirebaseController::FirebaseController->StartupStep() == "game";
    }
    /// The fade from black after the game scene loads covers the screen for presses.
    static bool Fading() {
        CS_SceneController* scenes = CS_SceneController::SceneController.get();
        return scenes && scenes->image_FadeOut && scenes->image_FadeOut->activeSelf();
    }
    static CS_FirebaseController& FBC() { return *CS_FirebaseController::FirebaseController; }
    static CS_Ranking_Panel& Panel() { return *CS_Ranking_Panel::instance; }

    /// The stored ranking: the top-10 rows, the rank information and the player's season best
    /// (null leaves a node out); the rest of the tree stays as the start-up left it.
    void SetRanking(const std::vector<Entry>& entries, json info, json best) {
        json tree = State()["database"];
        if (!tree.is_object()) tree = json::object();
        json rows = json::object();
        for (const Entry& e : entries) rows[e.key == "me" ? uid : e.key] = {{"UserName", e.name}, {"Score", e.score}};
        SetAt(tree, FBC().DB_Top10.Path(), entries.empty() ? json(nullptr) : rows);
        SetAt(tree, FBC().DB_RankInfo.Path(), info);
        SetAt(tree, FBC().DB_UserScore.Path() + "/" + uid, best.is_null() ? json(nullptr) : json{{"Score", best}});
        Send({{"op", "database"}, {"tree", tree}});
    }
    /// Presses the ranking button and runs until the content shows (or 120 frames); the state.
    json Open() {
        Send({{"op", "click"}, {"name", "Click_OpenRanking"}});
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            if (Panel().go_Ranking_Popup && Panel().go_Ranking_Popup->activeSelf()) break;
        }
        Frames(1);
        return Keep(State());
    }
    void Close() {
        if (last["errorPopup"].is_string()) Send({{"op", "click"}, {"name", "Click_Button_OK"}});
        Send({{"op", "click"}, {"name", "Click_CloseRanking"}});
        Frames(1);
        EXPECT_TRUE(Keep(State())["ranking"].is_null()) << "the close button hides the panel";
    }
    json Keep(json state) {
        for (const json& line : state["log"]) logs.push_back(line["text"]);
        last = state;
        return state;
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : logs)
            if (line == text) return true;
        return false;
    }

    std::string uid;
    json last;
    std::vector<std::string> logs;
};

TEST_F(RankingPanel, RowsShowCompetitionRanksTheirBackgroundsAndTheOwnRow) {
    Boot();
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        json info;
        json best;
        std::string userName;
        std::vector<int> ranks, backgrounds;
        int ownListRow;   // the list row that holds the player's entry, or -1
        json mine;        // the own row, null when hidden
    };
    std::vector<Entry> beyondTenth;
    for (int i = 0; i < 11; ++i) beyondTenth.push_back({"p" + std::to_string(i), "P" + std::to_string(i), 200 - 10 * i});
    beyondTenth.push_back({"me", "Stored", 50});
    const int estimate = CS_FirebaseController::FakeRank(70, 110, 1000);
    const std::vector<Case> cases = {
        {"equal scores share the first place of their run",
         {{"a", "Alice", 100}, {"b", "김민준", 90}, {"c", "Carol", 90}, {"d", "Dan", 80}}, nullptr, nullptr, "Me",
         {1, 2, 2, 4}, {0, 1, 1, 3}, -1,
         // No rank information: no estimate, so rank 0 with no season best stored.
         {{"rank", 0}, {"name", "Me"}, {"score", 0}}},
        {"a tie for third",
         {{"a", "A", 100}, {"b", "B", 90}, {"c", "C", 80}, {"d", "D", 80}}, nullptr, 30, "Me",
         {1, 2, 3, 3}, {0, 1, 2, 2}, -1, {{"rank", 0}, {"name", "Me"}, {"score", 30}}},
        {"three entries leave seven rows hidden",
         {{"a", "A", 30}, {"b", "B", 20}, {"c", "C", 10}}, {{"Rank10Score", 10}, {"ScoreCount", 3}}, 10, "Me",
         {1, 2, 3}, {0, 1, 2}, -1, {{"rank", 11}, {"name", "Me"}, {"score", 10}}},
        {"no score above 0 and no damaged score is shown or counted",
         {{"a", "A", 50}, {"b", "B", 0}, {"c", "C", -5}, {"d", "D", 40}, {"e", "E", "12x"}}, nullptr, nullptr, "Me",
         {1, 2}, {0, 1}, -1, {{"rank", 0}, {"name", "Me"}, {"score", 0}}},
        {"the player sixth under an old stored name",
         {{"a", "A", 100}, {"b", "B", 90}, {"c", "C", 80}, {"d", "D", 70}, {"e", "E", 60}, {"me", "OldName", 55},
          {"f", "F", 50}},
         {{"Rank10Score", 1}, {"ScoreCount", 99}}, 55, "나의이름",
         {1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 3, 3, 3}, 5, {{"rank", 6}, {"name", "나의이름"}, {"score", 55}}},
        {"the player beyond the tenth gets the estimate",
         beyondTenth, {{"Rank10Score", 110}, {"ScoreCount", 1000}}, 70, "Me",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3, 3, 3, 3, 3, 3, 3}, -1,
         {{"rank", estimate + 1}, {"name", "Me"}, {"score", 70}}},
        {"a blank name hides the own row",
         {{"me", "Stored", 100}, {"b", "B", 90}}, nullptr, 100, " \t\u3000",
         {1, 2}, {0, 1}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FBC().userName = c.userName;
        SetRanking(c.entries, c.info, c.best);
        const json state = Open();
        const json ranking = state["ranking"];
        ASSERT_TRUE(ranking.is_object());
        EXPECT_FALSE(ranking["loading"]);
        EXPECT_TRUE(state["errorPopup"].is_null());
        ASSERT_EQ(ranking["rows"].size(), c.ranks.size());
        for (size_t i = 0; i < c.ranks.size(); ++i) {
            const json& row = ranking["rows"][i];
            EXPECT_EQ(row["rank"], c.ranks[i]) << "row " << i;
            EXPECT_EQ(row["medal"], c.backgrounds[i]) << "row " << i;
            const bool own = static_cast<int>(i) == c.ownListRow;
            EXPECT_EQ(row["type"], own ? "Mine_Top10" : "Top10") << "row " << i;
            if (own) {
                EXPECT_EQ(row["name"], c.userName) << "the own list row shows the player's name";
            }
        }
        EXPECT_EQ(ranking["mine"], c.mine);
        Close();
    }
    // A typed backslash and n is a name, not a line break.
    FBC().userName = R"(me\nyou)";
    SetRanking({{"a", R"(a\nb)", 10}}, nullptr, nullptr);
    const json typed = Open()["ranking"];
    EXPECT_EQ(typed["rows"][0]["name"], R"(a\nb)");
    EXPECT_EQ(Panel().rankingSlide_Top10[0]->Text_Name[0]->shownText(), R"(a\nb)");
    EXPECT_EQ(Panel().rankkingSlide_Mine->Text_Name[0]->shownText(), R"(me\nyou)");
    Close();

    // The rows hold the sorted scores, and each read logged its rows as "name : score".
    EXPECT_TRUE(Logged("랭킹 10등의 데이터 받아옴"));
    EXPECT_TRUE(Logged("김민준 : 90"));
    EXPECT_FALSE(Logged("B : 0")) << "a row below 1 is dropped without a log line";
}

TEST_F(RankingPanel, WithoutAUserIdThePanelSignsInAndReadsTheStoredNickname) {
    Boot();
    struct Case {
        const char* name;
        json stored;   // the nickname node, null for none
        std::string userName;
        json mine;
    };
    const std::vector<Case> cases = {
        {"a stored nickname", "저장된이름", "저장된이름", {{"rank", 1}, {"name", "저장된이름"}, {"score", 40}}},
        {"none stored", nullptr, "", nullptr},
        {"a blank one stored", "   ", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRanking({{"me", "Row", 40}}, nullptr, 40);
        json tree = State()["database"];
        SetAt(tree, FBC().DB_Users.Path() + "/" + uid + "/NickName", c.stored);
        Send({{"op", "database"}, {"tree", tree}});
        FBC().userID.clear();
        FBC().userName.clear();
        logs.clear();
        const json ranking = Open()["ranking"];
        EXPECT_TRUE(Logged("랭킹 오픈하려는데 로그인이 안되어 있어서 로그인 먼저 함 "));
        EXPECT_TRUE(Logged("익명 로그인이 성공했습니다."));
        EXPECT_TRUE(Logged("사용자 ID: " + uid));
        EXPECT_EQ(FBC().userID, uid) << "the same kept account";
        EXPECT_EQ(FBC().userName, c.userName);
        EXPECT_FALSE(ranking["loading"]);
        EXPECT_EQ(ranking["mine"], c.mine);
        Close();
    }
}

TEST_F(RankingPanel, AFailedSignInShowsNetworkErrorAndOnlyTheCloseButtonIsLeft) {
    Boot();
    FBC().userID.clear();
    Send({{"op", "backend"}, {"failNext", "auth/signUp"}, {"count", 1}});
    const json state = Open();
    EXPECT_EQ(state["errorPopup"], "NetworkError");
    ASSERT_TRUE(state["ranking"].is_object());
    EXPECT_TRUE(state["ranking"]["loading"]) << "the content stays hidden";
    EXPECT_FALSE(Has(state["objects"], "panel_Loading")) << "the popup hid the loading panel";
    EXPECT_TRUE(Logged("UID = " + mb::Services::Get().backend->CurrentUserId()));
    EXPECT_TRUE(Logged("DB_NickName : 에러 데이터로드 실패 !! 다시 데이터 로드"));
    EXPECT_TRUE(FBC().userID.empty());
    Close();
}

TEST_F(RankingPanel, EachFailedReadShowsNetworkErrorAndTheRunStillEndsShown) {
    Boot();
    struct Case {
        const char* name;
        std::string pattern;
        bool blankUserId;   // the nickname is read only by the panel's own sign-in
        const char* logLine;
        size_t rows;
        json mine;
    };
    const std::vector<Case> cases = {
        {"nickname", FBC().DB_Users.Path() + "/*", true, "DB_NickName : 에러 데이터로드 실패 !! 다시 데이터 로드", 2,
         {{"rank", 2}, {"name", "Kept"}, {"score", 50}}},
        {"season best", FBC().DB_UserScore.Path() + "/*", false,
         "myScore_Month 불러오기 : 에러 데이터로드 실패 !! 다시 데이터 로드", 2,
         {{"rank", 2}, {"name", "Kept"}, {"score", 50}}},
        {"rank information", FBC().DB_RankInfo.Path(), false, "DB_RankInfo 불러오기 : 에러 데이터로드 실패 !! 다시 데이터 로드", 2,
         {{"rank", 2}, {"name", "Kept"}, {"score", 50}}},
        // Without the list the own row falls back on the estimate from the best and the information.
        {"top 10", FBC().DB_Top10.Path(), false,
         "DB_RankingScore_Top100 : 에러 데이터로드 실패 !! 다시 데이터 로드, 에러 메세지 및 다시 시도하기 버튼 표시 해야 함", 0,
         {{"rank", CS_FirebaseController::FakeRank(300, 100, 20) + 1}, {"name", "Kept"}, {"score", 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRanking({{"a", "A", 900}, {"me", "Old", 50}}, {{"Rank10Score", 100}, {"ScoreCount", 20}}, 300);
        FBC().userName = "Kept";
        if (c.blankUserId) FBC().userID.clear();
        logs.clear();
        Send({{"op", "backend"}, {"failNext", c.pattern}, {"count", 1}});
        const json state = Open();
        EXPECT_EQ(state["errorPopup"], "NetworkError");
        EXPECT_TRUE(Logged(c.logLine));
        const json ranking = state["ranking"];
        ASSERT_TRUE(ranking.is_object());
        EXPECT_FALSE(ranking["loading"]) << "the run goes on to the end";
        EXPECT_FALSE(Has(state["objects"], "panel_Loading"));
        EXPECT_EQ(ranking["rows"].size(), c.rows);
        EXPECT_EQ(ranking["mine"], c.mine);
        EXPECT_EQ(FBC().userID, uid);
        Close();
    }
}

TEST_F(RankingPanel, WithoutANetworkNothingIsReadAndThePanelStaysClosed) {
    Boot();
    Send({{"op", "backend"}, {"offline", true}});
    const json before = Send({{"op", "backend"}})["requests"];
    const json state = Open();
    EXPECT_EQ(state["errorPopup"], "NetworkError");
    EXPECT_TRUE(state["ranking"].is_null());
    EXPECT_EQ(Send({{"op", "backend"}})["requests"], before) << "no request was made";
}

TEST_F(RankingPanel, TheCountdownRunsToTheNextSundayMidnightUtc) {
    Boot();
    auto* clock = new mb::device::TestClock(sys_days{2024y / 6 / 2});
    mb::device::Device::Current().SetClock(std::unique_ptr<mb::device::Clock>(clock));
    struct Case {
        const char* name;
        sys_seconds now;
        const char* text;
    };
    const Case cases[] = {
        {"Sunday midnight", sys_days{2024y / 6 / 2}, "7d 0h 0m"},
        {"Sunday 00:00:30", sys_days{2024y / 6 / 2} + 30s, "6d 23h 59m"},
        {"Saturday 23:59:30", sys_days{2024y / 6 / 1} + 23h + 59min + 30s, "0d 0h 0m"},
        {"Monday midnight", sys_days{2024y / 6 / 3}, "6d 0h 0m"},
        {"seconds are dropped, not rounded", sys_days{2024y / 6 / 9} - (48h + 3h + 4min + 59s), "2d 3h 4m"},
    };
    for (const Case& c : cases) {
        clock->Set(c.now);
        EXPECT_EQ(CS_Ranking_Panel::CalculateTimeUntilNextSundayMidnight(), c.text) << c.name;
    }
    // The panel writes it once per opening.
    SetRanking({{"a", "A", 10}}, nullptr, nullptr);
    clock->Set(sys_days{2024y / 6 / 5} + 20h + 30min);
    EXPECT_EQ(Open()["ranking"]["remainTime"], "3d 3h 30m");
    clock->Set(sys_days{2024y / 6 / 6});
    Frames(5);
    EXPECT_EQ(Keep(State())["ranking"]["remainTime"], "3d 3h 30m") << "it does not count down while open";
}

// Landscape shows only part of the list, so it scrolls; each opening starts at the top again.
TEST_F(RankingPanel, TheListScrollsByDragAndEveryOpeningStartsAtTheTop) {
    Boot({"--size", "1280x720"});
    std::vector<Entry> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({"p" + std::to_string(i), "Player " + std::to_string(i), 1000 - i});
    SetRanking(ten, nullptr, nullptr);
    Open();
    mb::ui::ScrollRect& scroll = *Panel().scrollRect;
    ASSERT_GT(scroll.scrollRange(), 0) << "the list is taller than its view here";
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);

    // A drag that starts on a row scrolls the list up.
    const mb::Rect row = Panel().rankingSlide_Top10[1]->gameObject()->GetComponent<mb::ui::RectTransform>()->screenRect();
    const float x = row.x + row.w / 2, y = row.y + row.h / 2;
    Send({{"op", "pointer"}, {"action", "down"}, {"x", x}, {"y", y}});
    Frames(1);
    for (float dy : {20.0f, 60.0f, 120.0f}) {
        Send({{"op", "pointer"}, {"action", "move"}, {"x", x}, {"y", y - dy}});
        Frames(1);
    }
    Send({{"op", "pointer"}, {"action", "up"}, {"x", x}, {"y", y - 120}});
    Frames(1);
    const float scrolled = scroll.verticalNormalizedPosition();
    EXPECT_LT(scrolled, 1);
    EXPECT_GT(scrolled, 0);
    EXPECT_TRUE(Keep(State())["ranking"].is_object()) << "a drag is no click on anything";

    Close();
    ten[9].score = 5000;
    SetRanking(ten, nullptr, nullptr);
    const json ranking = Open()["ranking"];
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1);
    EXPECT_EQ(ranking["rows"][0]["score"], 5000) << "every opening reads anew";
}

} // namespace
