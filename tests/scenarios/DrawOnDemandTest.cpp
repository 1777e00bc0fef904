// A headless run draws only the frames whose pixels are asked for. What the game does, the
// game-over picture and a screenshot taken after a stretch of skipped frames must be the same as
// in a run that draws every frame.
#include "tests/scenarios/DriverFixture.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DrawOnDemand : public DriverFixture {
protected:
    // Each run signs up anew and gets an id of its own from the backend; nothing else may differ.
    static json WithoutUserId(const json& state) {
        std::string text = state.dump();
        const std::string id = state["account"]["userID"];
        for (size_t at; !id.empty() && (at = text.find(id)) != std::string::npos;) text.replace(at, id.size(), "<uid>");
        return json::parse(text);
    }

    struct Run {
        json playState, endState;
        std::string playShot, gameOverPicture;
    };

    Run Play(bool everyFrame) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Start(everyFrame ? std::vector<std::string>{"--draw-every-frame"} : std::vector<std::string>{});
        Frames(150);
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        Frames(60);
        for (int i = 0; i < 6; ++i) {
            Send({{"op", "pointer"}, {"action", "down"}, {"x", 150 + 40 * i}, {"y", 300}});
            Send({{"op", "pointer"}, {"action", "up"}, {"x", 150 + 40 * i}, {"y", 300}});
            Frames(40);
        }
        Run run;
        Send({{"op", "screenshot"}, {"path", (folder / "play.png").string()}});
        run.playShot = Bytes(folder / "play.png");
        run.playState = WithoutUserId(State());
        Send({{"op", "gameOver"}});
        Frames(400);
        run.endState = WithoutUserId(State());
        run.gameOverPicture = Bytes(folder / "ScreenShot.png");
        Stop();
        return run;
    }
};

TEST_F(DrawOnDemand, SkippedFramesChangeNeitherTheGameNorWhatACaptureShows) {
    const Run drawn = Play(true);
    const Run skipped = Play(false);
    ASSERT_FALSE(drawn.playShot.empty());
    ASSERT_FALSE(drawn.gameOverPicture.empty());
    EXPECT_EQ(skipped.playState, drawn.playState);
    EXPECT_EQ(skipped.endState, drawn.endState);
    EXPECT_TRUE(skipped.playShot == drawn.playShot) << "the screenshot after skipped frames differs";
    EXPECT_TRUE(skipped.gameOverPicture == drawn.gameOverPicture) << "the game-over picture differs";
    EXPECT_TRUE(drawn.endState["gameOver"].is_object());
}

} // namespace
