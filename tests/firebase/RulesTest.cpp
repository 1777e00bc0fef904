// The rules profile of the local core: who may write which node and in which shape, for both
// layouts of the tree, and that the profile can be switched off for developer tools.
#include <gtest/gtest.h>

#include "platform/firebase/core/LocalCore.h"
#include "platform/firebase/core/TreePath.h"
#include "tests/firebase/BackendRig.h"

namespace mb::firebase::testing {
namespace {

using core::LocalCore;
using nlohmann::json;

// One write by user "me". A null value asks for removal, and `allowed` is whether Set must
// succeed.
struct WriteCase {
    const char* path;
    json value;
    bool allowed;
};

class Rules : public ::testing::Test {
protected:
    // The file name is fixed within the test's own directory, so a second Open in one test would
    // meet the data of the first.
    std::unique_ptr<LocalCore> Open(bool rules) {
        core::CoreOptions options;
        options.databaseFile = dir_.Path() + "/rules.sqlite";
        options.remoteConfigFile = RemoteConfigFile();
        options.enforceRules = rules;
        std::string error;
        auto c = LocalCore::Open(options, &error);
        EXPECT_NE(c, nullptr) << error;
        return c;
    }
    TempDir dir_;
};

TEST_F(Rules, WritesKeepOwnershipShapesAndRanges) {
    auto c = Open(true);
    // The rows run in order on one tree, and some depend on earlier ones: the marker below _Test
    // is accepted once, then the same write is refused because the node exists. 2147483648 is one
    // past the largest signed 32-bit score. The two ASCII names are 20 and 21 characters long,
    // either side of the limit.
    const std::vector<WriteCase> cases = {
        {"_Test/DB_Users/me/NickName", "Player_ABCDEFGHIJ", true},
        {"DB_Users/me/NickName", "  spaced  ", true},
        {"DB_Users/them/NickName", "hijack", false},
        {"DB_Users/me/NickName", 5, false},
        {"DB_Users/me/Admin", true, false},
        {"_Test/DB_UserScore/me/Score", 120, true},
        {"_Season2/DB_UserScore/me/Score", 0, true},
        {"_Season2/DB_UserScore/them/Score", 999, false},
        {"_Test/DB_UserScore/me/Score", -1, false},
        {"_Test/DB_UserScore/me/Score", 1.5, false},
        {"_Test/DB_UserScore/me/Score", "12", false},
        {"_Test/DB_UserScore/me/Score", 2147483648LL, false},
        {"_Season2/DB_Top10/them/Score", 50, true},  // clients rewrite the whole top 10
        {"_Season2/DB_Top10/them/UserName", "twenty chars exactly", true},
        {"_Season2/DB_Top10/them/UserName", "twenty-one characters", false},
        {"_Season2/DB_Top10/them/UserName", "한국어이름", true},
        {"_Season2/DB_Top10/them/Extra", 1, false},
        {"_Season2/DB_Top10/them", nullptr, true},  // removing a row past the tenth
        {"_Test/DB_RankInfo/Rank10Score", 10, true},
        {"_Test/DB_RankInfo/Top1Score", 500, true},
        {"_Test/DB_RankInfo/ScoreCount", 10000, false},
        {"_Season2/DB_RankInfo/ScoreCount", 1, false},
        {"_Season2/DB_Users/me/NickName", "x", false},
        {"Elsewhere/x", 1, false},
        {"_Test/_Season2", "Initial data for Season2", true},
        {"_Test/_Season2", "Initial data for Season2", false},  // only while absent
        {"_Test/_Season2", nullptr, false},
    };
    for (const auto& w : cases) {
        auto o = c->Set("me", core::SplitPath(w.path), w.value);
        // EXPECT rather than ASSERT, so one wrong verdict does not hide those after it.
        EXPECT_EQ(o.Ok(), w.allowed) << w.path << " = " << w.value.dump() << ": " << o.error;
    }
    // An empty user id means signed out. The first path is open to its owner, so the missing
    // sign-in alone explains the refusal, and reading the ranking needs a user as well.
    EXPECT_FALSE(c->Set("", core::SplitPath("DB_Users/me/NickName"), "anon").Ok());
    EXPECT_FALSE(c->Read("", core::SplitPath("_Test/DB_Top10")).Ok());
}

// In the root layout the marker's node is also the parent of the ranking data. It may be created
// while absent, but neither rewritten with the same text nor removed.
TEST_F(Rules, RootLayoutMarkerIsTheRankingRoot) {
    auto c = Open(true);
    auto marker = core::SplitPath("_Season2");
    ASSERT_TRUE(c->CreateIfAbsent("me", marker, "Initial data for Season2").Ok());
    EXPECT_FALSE(c->Set("me", marker, "Initial data for Season2").Ok());
    EXPECT_FALSE(c->Set("me", marker, nullptr).Ok());
    // Ranking data below the marker replaces its text, as the tree's semantics say.
    ASSERT_TRUE(c->Set("me", core::SplitPath("_Season2/DB_UserScore/me/Score"), 7).Ok());
    // Comparing the whole subtree shows that the marker text is gone and that nothing but the
    // score took its place.
    EXPECT_EQ(c->Dump()["_Season2"], json({{"DB_UserScore", {{"me", {{"Score", 7}}}}}}));
    EXPECT_FALSE(c->Set("me", marker, nullptr).Ok());  // and the ranking root is never removed whole
}

TEST_F(Rules, ProfileOffLetsDeveloperToolsWriteDummyRankings) {
    auto c = Open(false);
    // With the rules on, a write to this very path is refused in the table above.
    EXPECT_TRUE(c->Set("me", core::SplitPath("_Season2/DB_RankInfo/ScoreCount"), 10000).Ok());
    EXPECT_TRUE(c->Set("me", core::SplitPath("_Season2/DB_Top10/Dummy_0/Score"), 1).Ok());
}

TEST_F(Rules, DeniedWriteOverRestIsAFailedRequest) {
    // Server and client get separate directories, so the client has no direct hold on the store
    // and the refusal has to arrive as an HTTP answer.
    auto server = StartServer(dir_.Sub("server"));
    auto b = Backend::Create(RestSettingsFor(*server), dir_.Sub("client"), RemoteConfigFile());
    ASSERT_NE(SignIn(*b), "");
    auto denied = b->GetReference("_Test/DB_RankInfo/ScoreCount").SetValueAsync(99);
    ASSERT_TRUE(WaitFor(*b, denied));
    EXPECT_TRUE(denied.IsFaulted());
    // The tree is still null: the denied write left nothing behind, and signing in put nothing
    // into it.
    EXPECT_EQ(server->Core().Dump(), nullptr);
}

} // namespace
} // namespace mb::firebase::testing
