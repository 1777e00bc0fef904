// The play screen's more-games button, the master scene's more-games popup and its links.
#include "tests/review/ReviewFixture.h"

using nlohmann::json;

class MoreGames : public ReviewFixture {};

TEST_F(MoreGames, TheButtonOpensThePopupWhoseTileOpensThePromotedGame) {
    BootGame();
    json state = State();
    ASSERT_FALSE(state["moreGames"]["shown"]);
    Press(state["review"]["moreGamesButton"]);
    state = State();
    ASSERT_TRUE(state["moreGames"]["shown"]);

    Press(state["moreGames"]["crossPromoRect"]);
    ASSERT_EQ(Links(), std::vector<std::string>{kPromo});
    EXPECT_TRUE(State()["moreGames"]["shown"]) << "the popup stays for the way back";

    Press(state["moreGames"]["closeRect"]);
    EXPECT_FALSE(State()["moreGames"]["shown"]);
    EXPECT_EQ(Links().size(), 1u);
}

TEST_F(MoreGames, APromotionAddressThatIsNotAWebPageOpensNothingAndWarnsOnce) {
    for (const json& address : {json(""), json("intent://details?id=x"), json(42)}) {
        SCOPED_TRACE(address.dump());
        settings["links"]["crossPromoUrl"] = address;
        BootGame();
        json state = State();
        Press(state["review"]["moreGamesButton"]);
        state = State();
        ASSERT_TRUE(state["moreGames"]["shown"]);
        Press(state["moreGames"]["crossPromoRect"]);
        state = State();
        EXPECT_TRUE(Links().empty());
        EXPECT_EQ(Logged(state, "warning", "Click_Vellox:").size(), 1u);
        Stop();
    }
}
