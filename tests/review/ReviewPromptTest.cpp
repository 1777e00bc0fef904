// The five-star review prompt on the real game scene, pressed with the driver's pointer.
#include "tests/review/ReviewFixture.h"

#include "Script/CS_GameInstance.h"
#include "Script/UI/AskReview/CS_AskReivew.h"

using nlohmann::json;

namespace {

std::vector<bool> Lit(const json& review) {
    std::vector<bool> lit;
    for (const auto& star : review["stars"]) lit.push_back(star["lit"]);
    return lit;
}

} // namespace

class ReviewPrompt : public ReviewFixture {
protected:
    /// Shows the prompt as the game-over chain does and lets it start.
    json ShowPrompt() {
        Play().ShowRatePopup();
        Frames(2);
        json review = Review();
        EXPECT_TRUE(review["prompt"]);
        return review;
    }
};

TEST_F(ReviewPrompt, TheConfirmButtonIsLockedUntilAStarIsChosen) {
    BootGame();
    json review = ShowPrompt();
    ASSERT_EQ(review["stars"].size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(review["stars"][i]["index"], i) << "stars count from 0, left to right";
    EXPECT_FALSE(review["confirm"]["interactable"]);
    EXPECT_EQ(review["count"], 0);

    const size_t links = Links().size();
    Press(review["confirm"]["rect"]);
    review = Review();
    EXPECT_TRUE(review["prompt"]) << "a press on the locked button does nothing";
    EXPECT_FALSE(review["thanks"]);
    EXPECT_EQ(Links().size(), links);

    PressStar(0);
    review = Review();
    EXPECT_TRUE(review["confirm"]["interactable"]);
    EXPECT_EQ(review["count"], 1);
}

TEST_F(ReviewPrompt, TheFifthThenTheThirdStarLeaveThreeLitAndConfirmingThanksWithoutAPage) {
    BootGame();
    ShowPrompt();
    const size_t links = Links().size();
    PressStar(4);
    EXPECT_EQ(Lit(Review()), (std::vector<bool>{true, true, true, true, true}));
    PressStar(2);
    json review = Review();
    EXPECT_EQ(Lit(review), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(review["count"], 3);
    EXPECT_EQ(review["stars"][2]["sprite"], "review_star_lit");
    EXPECT_EQ(review["stars"][3]["sprite"], "review_star_empty");

    Press(review["confirm"]["rect"]);
    review = Review();
    EXPECT_FALSE(review["prompt"]);
    EXPECT_TRUE(review["thanks"]);
    EXPECT_EQ(Links().size(), links) << "fewer than four stars open no page";

    Press(review["thanksCloseRect"]);
    EXPECT_FALSE(Review()["thanks"]);
}

TEST_F(ReviewPrompt, FourOrMoreStarsOpenTheStorePageAndThePromptHidesEitherWay) {
    BootGame();
    const struct {
        int stars;
        bool store;
    } cases[] = {{1, false}, {3, false}, {4, true}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        Play().askReivewPopup->go_Panel_ThanksForReview->SetActive(false);
        ShowPrompt();
        const std::vector<std::string> before = Links();
        PressStar(c.stars - 1);
        Press(Review()["confirm"]["rect"]);
        const json review = Review();
        EXPECT_FALSE(review["prompt"]);
        EXPECT_EQ(review["thanks"], !c.store);
        const std::vector<std::string> after = Links();
        ASSERT_EQ(after.size(), before.size() + (c.store ? 1 : 0));
        if (c.store) {
            EXPECT_EQ(after.back(), StorePage());
        }
    }
}

TEST_F(ReviewPrompt, AStoreAddressThatIsNotAWebPageOpensNothingAndWarnsOnce) {
    for (const char* prefix : {"", "javascript:alert(1)//", "file:///etc/", "https:// spaced.example/"}) {
        SCOPED_TRACE(prefix);
        settings["links"]["storeUrl"] = prefix;
        BootGame();
        ShowPrompt();
        PressStar(4);
        State();   // only the confirm's lines below
        Press(Review()["confirm"]["rect"]);
        const json state = State();
        EXPECT_FALSE(state["review"]["prompt"]) << "the prompt still goes away";
        EXPECT_FALSE(state["review"]["thanks"]);
        EXPECT_TRUE(Links().empty());
        EXPECT_EQ(Logged(state, "warning", "Click_Review:").size(), 1u);
        EXPECT_TRUE(Logged(state, "error", "open url").empty()) << "the device never saw the address";
        Stop();
    }
}

// Three whole games through the game-over chain: only the third opens the prompt, over the panel.
TEST_F(ReviewPrompt, ThePromptOpensAtTheThirdGameAndTakesThePlayersStars) {
    BootGame();
    for (int game = 1; game <= 3; ++game) {
        SCOPED_TRACE(game);
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        Frames(20);
        Send({{"op", "gameOver"}});
        for (int i = 0; i < 900 && !Play().panel_GameOver->activeSelf(); ++i) Frames(1);
        ASSERT_TRUE(Play().panel_GameOver->activeSelf()) << "the game-over panel never showed";
        Frames(2);
        EXPECT_EQ(CS_GameInstance::GameInstance->save_Common.PlayCount, game);
        if (game < 3) {
            EXPECT_FALSE(Review()["prompt"]);
            Send({{"op", "click"}, {"name", "go_Button_Retry_Wide"}});
            Frames(5);
            for (int i = 0; i < 900 && !(InGame() && Play().gameOverStage == 0 && !Play().panel_GameOver->activeSelf()); ++i) Frames(1);
            ASSERT_TRUE(InGame()) << "the next game never came up";
            Frames(2);
        }
    }
    json review = Review();
    ASSERT_TRUE(review["prompt"]);
    EXPECT_TRUE(State()["panels"]["gameOver"]) << "the panel stays under the prompt";
    EXPECT_FALSE(review["confirm"]["interactable"]);
    PressStar(3);
    review = Review();
    EXPECT_EQ(review["count"], 4);
    EXPECT_EQ(Lit(review), (std::vector<bool>{true, true, true, true, false}));
    Press(review["confirm"]["rect"]);
    EXPECT_FALSE(Review()["prompt"]);
    ASSERT_FALSE(Links().empty());
    EXPECT_EQ(Links().back(), StorePage());
}

TEST_F(ReviewPrompt, TheCloseButtonDismissesThePromptWithoutThanksOrPage) {
    BootGame();
    ShowPrompt();
    PressStar(4);
    Press(Review()["closeRect"]);
    const json review = Review();
    EXPECT_FALSE(review["prompt"]);
    EXPECT_FALSE(review["thanks"]);
    EXPECT_TRUE(Links().empty());
}
