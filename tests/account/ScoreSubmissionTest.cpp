// The score submission after a game over, played through the game-over chain: the top-10 rewrite
// from a table of boards (end tree and order of writes), the failed reads and their retry, the
// season best kept across games, and another writer landing between the read and the writes.
#include "tests/account/AccountFixture.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/MainThreadDispatcher.h"
#include "platform/firebase/Backend.h"

using nlohmann::json;
using Strings = std::vector<std::string>;

namespace {

constexpr const char* kFunction = "CALL functions/increaseScoreCountReal_Season2";

class ScoreSubmission : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        Start();
        ASSERT_GT(FramesUntil(InGame), 0);
        me = last["account"]["userID"];
        name = last["account"]["userName"];
    }
    /// The database as the board: ranking nodes under "_Season2", the player's name kept.
    void SetBoard(const json& top10, const json& rankInfo, int best) {
        json season = json::object();
        if (!top10.empty()) season["DB_Top10"] = top10;
        if (!rankInfo.is_null()) season["DB_RankInfo"] = rankInfo;
        if (best >= 0) season["DB_UserScore"] = {{me, {{"Score", best}}}};
        json tree = {{"DB_Users", {{me, {{"NickName", name}}}}}};
        tree["_Season2"] = season.empty() ? json("Initial data for Season2") : season;
        Send({{"op", "database"}, {"tree", tree}});
    }
    /// Ends the game with `score` through the game-over chain.
    void GameOver(int score) {
        CS_PlayController::PlayController->Score = score;
        seenRequests = Requests().size();
        Send({{"op", "gameOver"}});
    }
    bool PanelShown() {
        return FramesUntil([](const json& s) { return s["gameOver"].is_object() && s["gameOver"]["stage"] == "panelShown"; },
                           600) > 0;
    }
    /// The writes since the game ended, "<me>" standing for the player's id.
    Strings WritesSinceGameOver() {
        Strings writes;
        const Strings all = Requests();
        for (size_t i = seenRequests; i < all.size(); ++i) {
            std::string r = all[i];
            if (r.rfind("GET ", 0) == 0) continue;
            for (size_t at; (at = r.find(me)) != std::string::npos;) r.replace(at, me.size(), "<me>");
            writes.push_back(r);
        }
        return writes;
    }
    static json Rows(int count, int top, int step) {
        json rows = json::object();
        for (int i = 0; i < count; ++i)
            rows["p" + std::to_string(i)] = {{"Score", top - i * step}, {"UserName", "Name" + std::to_string(i)}};
        return rows;
    }
    json Season() { return Tree()["_Season2"]; }

    std::string me, name;
    size_t seenRequests = 0;
};

TEST_F(ScoreSubmission, TheTopTenIsRewrittenFromTheDeviceInTheGivenOrder) {
    const std::string row = "_Season2/DB_Top10/<me>";
    const std::string rank10 = "SET _Season2/DB_RankInfo/Rank10Score", top1 = "TXN _Season2/DB_RankInfo/Top1Score";
    const std::string best = "SET _Season2/DB_UserScore/<me>/Score";
    struct Case {
        const char* name;
        json top10, rankInfo;
        int storedBest;   // -1: none
        int score;
        Strings writes;
        std::map<std::string, int> endRows;   // key ("<me>" for the player) -> score; empty: board unchanged
        json endRank10, endTop1;
    };
    json withOwn = Rows(10, 1000, 100);
    withOwn.erase("p7");
    withOwn["<me>"] = {{"Score", 300}, {"UserName", "Old"}};
    json twelve = Rows(11, 1100, 100);
    twelve["<me>"] = {{"Score", 250}, {"UserName", "Old"}};
    const Case cases[] = {
        {"empty board", {}, nullptr, -1, 100,
         {"SET " + row + "/Score", "SET " + row + "/UserName", top1, best, kFunction}, {{"<me>", 100}}, nullptr, 100},
        {"nine rows", Rows(9, 900, 100), {{"Top1Score", 900}}, -1, 50,
         {"SET " + row + "/Score", "SET " + row + "/UserName", rank10, best, kFunction},
         {{"p0", 900}, {"p8", 100}, {"<me>", 50}}, 50, 900},
        {"full board, a new entrant", Rows(10, 1000, 100), {{"Rank10Score", 100}, {"Top1Score", 1000}}, -1, 550,
         {"SET " + row + "/Score", "SET " + row + "/UserName", rank10, "TXN _Season2/DB_Top10/p9", best, kFunction},
         {{"p0", 1000}, {"p8", 200}, {"<me>", 550}}, 200, 1000},
        {"a score at the tenth", Rows(10, 1000, 100), {{"Rank10Score", 100}}, -1, 100, {best, kFunction}, {}, 100, nullptr},
        {"below the stored best", Rows(10, 1000, 100), {{"Rank10Score", 100}}, 500, 300, {}, {}, 100, nullptr},
        {"a first score of 0", {}, nullptr, -1, 0, {best, kFunction}, {}, nullptr, nullptr},
        {"a stale tenth", Rows(10, 1000, 100), {{"Rank10Score", 50}}, -1, 80, {"TXN " + row, best, kFunction}, {}, 50, nullptr},
        {"the own row jumps to first with a new name", withOwn, {{"Rank10Score", 100}, {"Top1Score", 1000}}, 300, 2000,
         {"SET " + row + "/Score", "SET " + row + "/UserName", rank10, top1, best}, {{"<me>", 2000}, {"p0", 1000}}, 100, 2000},
        {"twelve rows with the own one", twelve, {{"Rank10Score", 200}}, 250, 260,
         {"SET " + row + "/Score", "SET " + row + "/UserName", rank10, "TXN _Season2/DB_Top10/p9",
          "TXN _Season2/DB_Top10/p10", best},
         {{"<me>", 260}, {"p8", 300}}, 260, nullptr},
    };
    int previous = 0;   // the best the panel compares with: read before this game, the last game's score
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json top10 = c.top10;
        if (top10.contains("<me>")) {
            top10[me] = top10["<me>"];
            top10.erase("<me>");
        }
        SetBoard(top10, c.rankInfo, c.storedBest);
        const json before = Season();
        GameOver(c.score);
        ASSERT_TRUE(PanelShown());
        Frames(5);   // the writes nobody awaits land
        EXPECT_EQ(WritesSinceGameOver(), c.writes);

        const json season = Season();
        const json board = season.value("DB_Top10", json::object());
        if (c.endRows.empty()) {
            EXPECT_EQ(board, before.is_object() ? before.value("DB_Top10", json::object()) : json::object());
        } else {
            EXPECT_LE(board.size(), 10u);
            for (const auto& [key, score] : c.endRows) {
                const std::string k = key == "<me>" ? me : key;
                ASSERT_TRUE(board.contains(k)) << k;
                EXPECT_EQ(board[k]["Score"], score) << k;
                if (key == "<me>") {
                    EXPECT_EQ(board[k]["UserName"], name);
                }
            }
        }
        const json info = season.value("DB_RankInfo", json::object());
        EXPECT_EQ(info.value("Rank10Score", json()), c.endRank10);
        EXPECT_EQ(info.value("Top1Score", json()), c.endTop1);
        const int endBest = c.score < c.storedBest ? c.storedBest : c.score;
        EXPECT_EQ(season["DB_UserScore"][me]["Score"], endBest);
        EXPECT_EQ(last["gameOverPanel"]["newRecord"], c.score > previous);
        previous = c.score;
        EXPECT_EQ(Observe()["account"]["best"], c.score) << "the next game starts from this game's score";

        // The next game.
        Send({{"op", "click"}, {"name", "go_Button_Retry_Wide"}});
        ASSERT_GT(FramesUntil(InGame), 0);
    }
}

TEST_F(ScoreSubmission, TheSeasonBestComesFromTheBackendAndSurvivesARestart) {
    GameOver(700);
    ASSERT_TRUE(PanelShown());
    Send({{"op", "click"}, {"name", "go_Button_Retry_Wide"}});
    ASSERT_GT(FramesUntil(InGame), 0);
    EXPECT_EQ(last["account"]["best"], 700);
    EXPECT_EQ(last["texts"]["text_BestScore"], "700");

    Stop();
    Start();
    ASSERT_GT(FramesUntil(InGame), 0);
    EXPECT_EQ(last["account"]["best"], 700) << "read back from the backend at the next start";
    EXPECT_EQ(last["texts"]["text_BestScore"], "700");
    GameOver(500);
    ASSERT_TRUE(PanelShown());
    EXPECT_FALSE(last["gameOverPanel"]["newRecord"]);
    EXPECT_EQ(Season()["DB_UserScore"][me]["Score"], 700) << "a lower score never replaces the best";
}

TEST_F(ScoreSubmission, AFailedReadShowsScoreFailAndRetryRunsTheCheckAgain) {
    for (const char* path : {"_Season2/DB_RankInfo", "_Season2/DB_UserScore/*", "_Season2/DB_Top10"}) {
        SCOPED_TRACE(path);
        SetBoard(Rows(3, 300, 100), {{"Rank10Score", 0}}, -1);
        Send({{"op", "backend"}, {"failNext", path}, {"count", 1}});
        GameOver(1000);
        ASSERT_GT(FramesUntil([](const json& s) { return s["errorPopup"] == "ScoreFail"; }, 600), 0);
        Frames(3);
        EXPECT_EQ(WritesSinceGameOver(), Strings{}) << "nothing is written after a failed read";
        EXPECT_FALSE(Observe()["panels"]["gameOver"]) << "the panel waits for the check";
        EXPECT_FALSE(Showing(last, "panel_Loading"));
        EXPECT_EQ(last["texts"]["text_Button"], "Retry");

        Send({{"op", "click"}, {"name", "Click_Button_OK"}});
        ASSERT_TRUE(PanelShown());
        EXPECT_EQ(Season()["DB_Top10"][me]["Score"], 1000);
        Send({{"op", "click"}, {"name", "go_Button_Retry_Wide"}});
        ASSERT_GT(FramesUntil(InGame), 0);
    }
    // Offline: the popup at once, no request at all.
    Send({{"op", "backend"}, {"offline", true}});
    GameOver(50);
    ASSERT_GT(FramesUntil([](const json& s) { return s["errorPopup"] == "ScoreFail"; }, 600), 0);
    EXPECT_EQ(Requests().size(), seenRequests);
}

// Another device writes between this one's read of the top 10 and its writes: its improved row
// must not be trimmed, and its higher top score must not be lowered.
TEST_F(ScoreSubmission, AWriterBetweenTheReadAndTheWritesKeepsItsRowAndItsTopScore) {
    SetBoard(Rows(10, 1000, 100), {{"Rank10Score", 100}, {"Top1Score", 1000}}, -1);
    mb::firebase::Backend* backend = app->backend();
    GameOver(2000);
    auto top10Asked = [this](const json&) {
        const Strings all = Requests();
        for (size_t i = seenRequests; i < all.size(); ++i)
            if (all[i] == "GET _Season2/DB_Top10") return true;
        return false;
    };
    ASSERT_GT(FramesUntil(top10Asked, 600), 0);
    // The read runs at the next frame's start; this lands right after it, before the writes.
    MainThreadDispatcher::Execute([backend] {
        backend->GetReference("_Season2/DB_Top10/p9/Score").SetValueAsync(5000);
        backend->GetReference("_Season2/DB_RankInfo/Top1Score").SetValueAsync(5000);
    });
    ASSERT_TRUE(PanelShown());
    Frames(5);
    const json season = Season();
    auto at = [&season](const std::string& pointer) { return season.value(json::json_pointer(pointer), json()); };
    EXPECT_EQ(at("/DB_Top10/p9/Score"), 5000) << "the improved row stays: " << season.dump();
    EXPECT_EQ(at("/DB_Top10/" + me + "/Score"), 2000);
    EXPECT_EQ(at("/DB_RankInfo/Top1Score"), 5000) << "the higher top score stays";
}

} // namespace
