// The two tuning values come from outside the game: a size or an interval that does not fit is
// refused with one warning and the last good value stays, whether it arrives through the
// driver or through a settings file at start, and the game goes on dealing sane pieces.
#include "tests/scenarios/DriverFixture.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_SkinController.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"

#include <fstream>
#include <string>

using nlohmann::json;

namespace {

class TuningScenario : public DriverFixture {
protected:
    void StartGameScene(std::vector<std::string> args = {}, const std::string& size = "180x320") {
        args.insert(args.end(), {"--size", size});
        Start(args);
        for (int i = 0; i < 400 && !CS_PlayController::PlayController; ++i) Frames(1);
        ASSERT_NE(CS_PlayController::PlayController.get(), nullptr) << "the game scene never loaded";
        Frames(70);   // past the fade from black
    }
    static CS_FirebaseController& Tuning() { return *CS_FirebaseController::FirebaseController; }
    /// The warnings about `key` among the lines logged since the last state.
    int WarningsAbout(const std::string& key) {
        int n = 0;
        const json state = State();
        for (const json& line : state["log"])
            if (line["level"] == "warning" && line["text"].get<std::string>().find(key) != std::string::npos) ++n;
        return n;
    }
    /// Starts the game, checks the held piece's size against `percent`, drops it and waits for the next deal.
    void PlayOneDrop(float percent) {
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        json state;
        for (int i = 0; i < 10 && (state = State())["held"].is_null(); ++i) Frames(1);
        ASSERT_FALSE(state["held"].is_null()) << "nothing was dealt";
        const CS_PlayController& pc = *CS_PlayController::PlayController;
        const CS_Bubble& held = *pc.pool_Bubble[state["held"].get<size_t>()];
        EXPECT_FLOAT_EQ(held.Radius(), held.col_ForRadius[static_cast<size_t>(held.myNumber)].radius * percent / 100);
        Send({{"op", "pointer"}, {"action", "down"}, {"x", 90}, {"y", 100}});
        Frames(1);
        Send({{"op", "pointer"}, {"action", "up"}, {"x", 90}, {"y", 100}});
        Frames(40);
        state = State();
        EXPECT_FALSE(state["held"].is_null()) << "no piece was dealt after the drop";
        EXPECT_EQ(state["gameOverStage"], 0);
    }
};

TEST_F(TuningScenario, HostileValuesFromTheDriverChangeNothing) {
    struct Case {
        const char* name;
        json fields;
        int warnings;   // a value of the wrong JSON type is refused by the driver alone
    };
    const Case cases[] = {
        {"negative size", {{"bubble_Size_Percent", -100}}, 1},
        {"zero size", {{"bubble_Size_Percent", 0}}, 1},
        {"size beyond a float", {{"bubble_Size_Percent", 1e39}}, 1},
        {"size just under the floor", {{"bubble_Size_Percent", 9.99}}, 1},
        {"size just over the ceiling", {{"bubble_Size_Percent", 2000.01}}, 1},
        {"size as text", {{"bubble_Size_Percent", "50"}}, 0},
        {"size as an object", {{"bubble_Size_Percent", json::object()}}, 0},
        {"negative interval", {{"bubble_7_Interval", -1}}, 1},
        {"interval with a fraction", {{"bubble_7_Interval", 2.5}}, 1},
        {"interval beyond an int", {{"bubble_7_Interval", 1e30}}, 1},
        {"interval over the ceiling", {{"bubble_7_Interval", 1000001}}, 1},
        {"interval as true", {{"bubble_7_Interval", true}}, 0},
        {"good size, bad interval", {{"bubble_Size_Percent", 50}, {"bubble_7_Interval", -3}}, 1},
        {"bad size, good interval", {{"bubble_Size_Percent", -1}, {"bubble_7_Interval", 3}}, 1},
    };
    StartGameScene();
    Send({{"op", "tuning"}, {"bubble_Size_Percent", 80}, {"bubble_7_Interval", 4}});
    State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json request = c.fields;
        request["op"] = "tuning";
        const json answer = driver->Handle(request.dump());
        EXPECT_EQ(answer["ok"], false) << answer;
        EXPECT_TRUE(answer["error"].is_string());
        EXPECT_EQ(Tuning().bubble_Size_Percent, 80.0f);
        EXPECT_EQ(Tuning().bubble_7_Interval, 4);
        EXPECT_EQ(WarningsAbout("bubble_"), c.warnings);
    }
    PlayOneDrop(80);
}

TEST_F(TuningScenario, ValuesAtTheEdgesAreTaken) {
    struct Case {
        json fields;
        float size;
        int interval;
    };
    const Case cases[] = {
        {{{"bubble_Size_Percent", 10}}, 10, 10},
        {{{"bubble_Size_Percent", 2000}}, 2000, 10},
        {{{"bubble_Size_Percent", 85.5}}, 85.5f, 10},
        {{{"bubble_7_Interval", 0}}, 85.5f, 0},   // no level 7 at all
        {{{"bubble_7_Interval", 1000000}}, 85.5f, 1000000},
        {{{"bubble_7_Interval", 3.0}}, 85.5f, 3},
    };
    StartGameScene();
    State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.dump());
        json request = c.fields;
        request["op"] = "tuning";
        const json answer = Send(request);
        EXPECT_EQ(answer["bubble_Size_Percent"], c.size);
        EXPECT_EQ(answer["bubble_7_Interval"], c.interval);
        EXPECT_EQ(WarningsAbout("bubble_"), 0);
    }
}

TEST_F(TuningScenario, AGameStartsWithTheDefaultsWhenTheSettingsFileHoldsHostileTuning) {
    struct Case {
        const char* name;
        json tuning;
        float size;     // what the game plays with
        int interval;
        int warnings;
    };
    const Case cases[] = {
        {"negative size", {{"bubble_Size_Percent", -100}}, 100, 10, 1},
        {"zero size", {{"bubble_Size_Percent", 0}}, 100, 10, 1},
        {"size beyond a float", {{"bubble_Size_Percent", 1e39}}, 100, 10, 1},
        {"size as text", {{"bubble_Size_Percent", "big"}}, 100, 10, 1},
        {"interval beyond an int", {{"bubble_7_Interval", 1e30}}, 100, 10, 1},
        {"negative interval", {{"bubble_7_Interval", -4}}, 100, 10, 1},
        {"interval with a fraction", {{"bubble_7_Interval", 2.5}}, 100, 10, 1},
        {"good values", {{"bubble_Size_Percent", 50}, {"bubble_7_Interval", 3}}, 50, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder);
        const auto file = folder / "tuning.json";
        std::ofstream(file) << json{{"tuning", c.tuning}}.dump();
        StartGameScene({"--settings", file.string()});
        EXPECT_EQ(Tuning().bubble_Size_Percent, c.size);
        EXPECT_EQ(Tuning().bubble_7_Interval, c.interval);
        EXPECT_EQ(WarningsAbout("bubble_"), c.warnings);
        PlayOneDrop(c.size);
        Stop();
        std::filesystem::remove_all(folder);
    }
}

// The faces are drawn at the size the screen shows them, never blown up: each level's texture is
// at least as wide as its piece shows in the box (a level that also stands on the title's logo
// may be wider), and follows a piece size tuned mid-game.
TEST_F(TuningScenario, PieceFacesAreDrawnAtTheSizeTheyAreShown) {
    auto expectShownSize = [](float percent) {
        const auto* camera = mb::render::Camera::main();
        ASSERT_NE(camera, nullptr);
        const auto& faces = CS_SkinController::instance->sprite_Bubble_Default;
        ASSERT_EQ(faces.size(), 11u);
        for (size_t level = 0; level < faces.size(); ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const float half = faces[level]->worldSize().x / 2 * percent / 100;
            const float shown = 2 * (camera->WorldToScreenPoint({half, 0, 0}).x - camera->WorldToScreenPoint({0, 0, 0}).x);
            const int drawn = faces[level]->texture->width();
            EXPECT_GE(drawn, static_cast<int>(shown)) << "shown at " << shown;
            const bool onLogo = level == 0 || level == 1 || level == 2 || level == 4 || level == 6;
            if (!onLogo) {
                EXPECT_LE(drawn, shown + 1.5f);
            }
        }
    };
    for (const char* size : {"540x960", "1280x720"}) {
        SCOPED_TRACE(size);
        StartGameScene({}, size);
        expectShownSize(100);
        const auto& faces = CS_SkinController::instance->sprite_Bubble_Default;
        const auto sprite = faces[7];
        const auto texture = sprite->texture;
        Send({{"op", "tuning"}, {"bubble_Size_Percent", 150}});
        Frames(2);
        expectShownSize(150);
        EXPECT_EQ(faces[7], sprite) << "the same sprite, held by every piece of its level";
        EXPECT_NE(sprite->texture, texture) << "with a new texture";
        PlayOneDrop(150);
        Stop();
        std::filesystem::remove_all(folder);
    }
}

} // namespace
