// The in-app review flow over the review library's stand-in: each step answers in a later frame,
// a failed step logs its code's name once and ends the flow.
#include "tests/review/ReviewFixture.h"

#include "Script/CS_AndroidInAppReview.h"

using nlohmann::json;
using Calls = std::vector<std::string>;

class InAppReview : public ReviewFixture {};

TEST_F(InAppReview, EachStepWaitsForItsAnswerAndAFailedStepEndsTheFlow) {
    const struct {
        const char* name;
        json review;
        const char* error;   // the one error line, or nullptr
        Calls calls;
        int warnings;
    } cases[] = {
        {"both steps succeed", json::object(), nullptr,
         {"requestReviewFlow", "requestReviewFlowDone:NoError", "launchReviewFlow", "launchReviewFlowDone:NoError"}, 0},
        {"the request fails with its own code", {{"failAt", "request"}}, "requestFlowOperation Error ::ErrorRequestingFlow",
         {"requestReviewFlow", "requestReviewFlowDone:ErrorRequestingFlow"}, 0},
        {"the request fails with a named code", {{"failAt", "request"}, {"error", "PlayStoreNotFound"}},
         "requestFlowOperation Error ::PlayStoreNotFound", {"requestReviewFlow", "requestReviewFlowDone:PlayStoreNotFound"}, 0},
        {"the launch fails", {{"failAt", "launch"}}, "launchFlowOperation Error ::ErrorLaunchingFlow",
         {"requestReviewFlow", "requestReviewFlowDone:NoError", "launchReviewFlow", "launchReviewFlowDone:ErrorLaunchingFlow"}, 0},
        {"an unknown step is refused", {{"failAt", "sometimes"}}, nullptr,
         {"requestReviewFlow", "requestReviewFlowDone:NoError", "launchReviewFlow", "launchReviewFlowDone:NoError"}, 1},
        {"a failure without an error code is refused", {{"failAt", "launch"}, {"error", "NoError"}}, nullptr,
         {"requestReviewFlow", "requestReviewFlowDone:NoError", "launchReviewFlow", "launchReviewFlowDone:NoError"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        settings["sdk"] = {{"review", c.review}};
        BootMaster();
        for (int i = 0; i < 60 && !CS_AndroidInAppReview::AndroidInAppReview; ++i) Frames(1);
        ASSERT_TRUE(CS_AndroidInAppReview::AndroidInAppReview);
        State();

        CS_AndroidInAppReview::AndroidInAppReview->GooglePlayReview();
        EXPECT_EQ(ReviewCalls(), Calls{"requestReviewFlow"}) << "the answer never comes inside the request";
        Frames(1);
        Frames(5);
        const json state = State();
        EXPECT_EQ(ReviewCalls(), c.calls);
        std::vector<std::string> errors = Logged(state, "error", "requestFlowOperation");
        for (const std::string& line : Logged(state, "error", "launchFlowOperation")) errors.push_back(line);
        if (c.error) {
            EXPECT_EQ(errors, std::vector<std::string>{c.error});
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        EXPECT_EQ(Logged(state, "warning", "in-app review stand-in").size(), static_cast<size_t>(c.warnings));
        Stop();
    }
}

// The player's way in: the more-games popup's rate button.
TEST_F(InAppReview, TheMoreGamesPopupsRateButtonRunsTheFlow) {
    settings["sdk"] = {{"review", {{"failAt", "request"}}}};
    BootGame();
    json state = State();
    Press(state["review"]["moreGamesButton"]);
    Press(State()["moreGames"]["rateRect"]);
    Frames(5);
    state = State();
    EXPECT_EQ(ReviewCalls(), (Calls{"requestReviewFlow", "requestReviewFlowDone:ErrorRequestingFlow"})) << "no launch after a failed request";
    EXPECT_EQ(Logged(state, "error", "requestFlowOperation Error ::"), std::vector<std::string>{"requestFlowOperation Error ::ErrorRequestingFlow"});
    EXPECT_TRUE(Links().empty()) << "no fallback to the store page";
}
