// The play screen on windows of every shape from 9:21 portrait to 16:9 landscape, driven through
// the headless driver: the box, the score, best and next groups, the rank bar and label and the
// buttons lie inside the window and clear of each other, the lane where the largest piece can be
// held covers none of the score, the rank bar or its label, the background leaves no bare bars,
// and the pause page and the game-over panel stand wholly inside the window.
#include "tests/scenarios/DriverFixture.h"

#include "Script/Game/CS_PlayController.h"
#include "platform/render/Camera.h"
#include "platform/render/RgbaImage.h"
#include "scenes/GameUi.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using nlohmann::json;

namespace {

struct Screen {
    int w, h;
};
std::string Name(Screen s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// 9:16, 9:20, 16:9 (twice), 9:21, and two shapes in between (3:4, square).
const Screen kScreens[] = {{540, 960}, {1080, 2400}, {1280, 720}, {1920, 1080}, {540, 1260}, {768, 1024}, {900, 900}};

struct Box {
    std::string name;
    float x, y, w, h;
};

Box Read(const std::string& name, const json& r) {
    return {name, r.at("x").get<float>(), r.at("y").get<float>(), r.at("w").get<float>(), r.at("h").get<float>()};
}

// Rects share an edge after rounding at most: half a pixel of slack.
constexpr float kSlack = 0.5f;

bool Overlap(const Box& a, const Box& b) {
    return a.x + kSlack < b.x + b.w && b.x + kSlack < a.x + a.w && a.y + kSlack < b.y + b.h && b.y + kSlack < a.y + a.h;
}

void ExpectInside(const Box& r, Screen s) {
    EXPECT_GE(r.x, -kSlack) << r.name << " crosses the window's left edge";
    EXPECT_GE(r.y, -kSlack) << r.name << " crosses the window's top";
    EXPECT_LE(r.x + r.w, s.w + kSlack) << r.name << " crosses the window's right edge";
    EXPECT_LE(r.y + r.h, s.h + kSlack) << r.name << " crosses the window's bottom";
    EXPECT_GT(r.w, 0) << r.name;
    EXPECT_GT(r.h, 0) << r.name;
}

class PlayLayout : public DriverFixture {
protected:
    void StartGame(Screen s, std::vector<std::string> args = {}) {
        args.insert(args.end(), {"--size", Name(s)});
        Start(args);
        for (int i = 0; i < 600 && !CS_PlayController::PlayController; ++i) Frames(1);
        ASSERT_TRUE(CS_PlayController::PlayController) << "the game scene never loaded";
        Frames(70);   // past the fade from black
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        Frames(30);
    }
    json Layout() {
        json layout = State()["layout"];
        EXPECT_TRUE(layout.is_object());
        return layout;
    }
};

TEST_F(PlayLayout, TheHudStandsInsideTheWindowClearOfTheBoxAndOfEachOther) {
    for (Screen s : kScreens) {
        SCOPED_TRACE(Name(s));
        StartGame(s);
        const json layout = Layout();
        ASSERT_TRUE(layout.is_object());
        std::vector<Box> parts = {Read("box", layout["box"]),         Read("score", layout["score"]),
                                  Read("best", layout["best"]),       Read("next", layout["next"]),
                                  Read("rankBar", layout["rankBar"]), Read("rankLabel", layout["rankLabel"])};
        for (const char* button : {"pause", "ranking", "bomb", "moreGames", "skin"})
            parts.push_back(Read(button, layout["buttons"][button]));
        for (const Box& part : parts) ExpectInside(part, s);
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlap(parts[i], parts[j])) << parts[i].name << " overlaps " << parts[j].name;

        // The lane runs over the box's top by design; the score and the rank widgets keep out of it.
        const Box lane = Read("lane", layout["lane"]);
        for (const Box& part : parts) {
            if (part.name == "score" || part.name == "rankBar" || part.name == "rankLabel" || part.name == "best" ||
                part.name == "next") {
                EXPECT_FALSE(Overlap(lane, part)) << "the held piece's lane covers " << part.name;
            }
        }
        Stop();
    }
}

TEST_F(PlayLayout, ALaneGrownForBiggerPiecesStaysClearOfTheScoreAndTheRank) {
    // Pieces made at 150 % from the start (the settings' tuning) or from the middle of a game
    // (the driver, as a remote value arriving late would): the lane grows with them and the
    // groups above it move and shrink to keep clear.
    constexpr float kPercent = 150;
    std::filesystem::create_directories(folder);
    const auto settings = folder.parent_path() / (folder.filename().string() + "-tuning.json");
    std::ofstream(settings) << json{{"tuning", {{"bubble_Size_Percent", kPercent}}}}.dump();
    for (Screen s : {Screen{540, 960}, Screen{1080, 2400}, Screen{1280, 720}}) {
        for (bool midGame : {false, true}) {
            SCOPED_TRACE(Name(s) + (midGame ? ", set mid-game" : ", set by the settings"));
            if (midGame) {
                StartGame(s);
                Send({{"op", "tuning"}, {"bubble_Size_Percent", kPercent}});
                Frames(2);
            } else {
                StartGame(s, {"--settings", settings.string()});
            }
            const json layout = Layout();
            ASSERT_TRUE(layout.is_object());
            const Box lane = Read("lane", layout["lane"]);
            // Two radii of a level-7 piece against the box's ten units between the walls.
            EXPECT_NEAR(lane.h / lane.w, 2 * game_layout::kPieceRadius[7] * kPercent / 100 / 10, 0.01);
            for (const char* part : {"score", "best", "next", "rankBar", "rankLabel"}) {
                const Box box = Read(part, layout[part]);
                ExpectInside(box, s);
                EXPECT_FALSE(Overlap(lane, box)) << "the held piece's lane covers " << part;
            }
            Stop();
        }
    }
    std::filesystem::remove(settings);
}

TEST_F(PlayLayout, TheLargestHeldPieceStaysInsideTheLaneAtEitherWall) {
    // The driver's lane must be the real one: a level-7 piece, dealt by the interval, held and
    // dragged against either wall, stays inside it.
    for (Screen s : {Screen{540, 960}, Screen{1280, 720}}) {
        SCOPED_TRACE(Name(s));
        StartGame(s);
        Send({{"op", "tuning"}, {"bubble_7_Interval", 1}});
        const Box lane = Read("lane", Layout()["lane"]);
        const float midX = static_cast<float>(s.w) / 2, laneY = lane.y + lane.h / 2;
        auto heldLevel = [&](json& piece) {
            const json state = State();
            if (state["held"].is_null()) return -1;
            for (const json& p : state["pieces"])
                if (p["index"] == state["held"]) piece = p;
            return piece.value("level", -1);
        };
        json piece;
        for (int drop = 0; drop < 8 && heldLevel(piece) != 7; ++drop) {
            Send({{"op", "pointer"}, {"action", "down"}, {"x", midX}, {"y", laneY}});
            Send({{"op", "pointer"}, {"action", "up"}, {"x", midX}, {"y", laneY}});
            Frames(40);
        }
        ASSERT_EQ(heldLevel(piece), 7) << "no level-7 piece was dealt";
        for (float x : {1.0f, static_cast<float>(s.w) - 2}) {
            Send({{"op", "pointer"}, {"action", "down"}, {"x", x}, {"y", laneY}});
            Frames(3);
            ASSERT_EQ(heldLevel(piece), 7);
            const float px = piece["x"].get<float>(), py = piece["y"].get<float>(), r = piece["radius"].get<float>();
            const mb::render::Camera* camera = mb::render::Camera::main();
            const mb::Vec3 topLeft = camera->WorldToScreenPoint({px - r, py + r, 0});
            const mb::Vec3 bottomRight = camera->WorldToScreenPoint({px + r, py - r, 0});
            EXPECT_GE(topLeft.x, lane.x - kSlack);
            EXPECT_GE(topLeft.y, lane.y - kSlack);
            EXPECT_LE(bottomRight.x, lane.x + lane.w + kSlack);
            EXPECT_LE(bottomRight.y, lane.y + lane.h + kSlack);
            Send({{"op", "pointer"}, {"action", "move"}, {"x", midX}, {"y", laneY}});
            Frames(1);
        }
        Stop();
    }
}

TEST_F(PlayLayout, TheBackgroundLeavesNoBareBars) {
    // The camera clears to cream; no pixel along the window's edges may show it.
    const mb::render::Rgba8 cream{0xf6, 0xe7, 0xc8, 0xff};
    for (Screen s : {Screen{1280, 720}, Screen{1080, 2400}, Screen{540, 1260}, Screen{900, 900}}) {
        SCOPED_TRACE(Name(s));
        StartGame(s);
        const std::string path = (folder / ("play_" + Name(s) + ".png")).string();
        Send({{"op", "screenshot"}, {"path", path}});
        const std::optional<mb::render::RgbaImage> image = mb::render::RgbaImage::LoadPng(path);
        ASSERT_TRUE(image.has_value());
        int bare = 0;
        for (int x = 0; x < image->width(); ++x)
            for (int y : {0, image->height() - 1}) bare += image->At(x, y) == cream;
        for (int y = 0; y < image->height(); ++y)
            for (int x : {0, image->width() - 1}) bare += image->At(x, y) == cream;
        EXPECT_EQ(bare, 0) << "pixels of bare clear colour along the window's edges";
        Stop();
    }
}

TEST_F(PlayLayout, ThePausePageAndTheGameOverPanelStandInsideTheWindow) {
    for (Screen s : {Screen{540, 960}, Screen{1080, 2400}, Screen{1280, 720}, Screen{540, 1260}, Screen{1920, 1080}}) {
        SCOPED_TRACE(Name(s));
        StartGame(s);
        Send({{"op", "click"}, {"name", "Click_PauseButton"}});
        Frames(30);
        json panels = Layout()["panels"];
        ASSERT_TRUE(panels.contains("panel_Pause")) << panels.dump();
        ExpectInside(Read("pause page", panels["panel_Pause"]), s);
        Send({{"op", "click"}, {"name", "Click_ContinueButton"}});
        Frames(10);
        Send({{"op", "gameOver"}});
        for (int i = 0; i < 900 && !State()["panels"]["gameOver"].get<bool>(); ++i) Frames(10);
        Frames(60);   // the panel's opening
        panels = Layout()["panels"];
        ASSERT_TRUE(panels.contains("panel_GameOver")) << panels.dump();
        ExpectInside(Read("game-over panel", panels["panel_GameOver"]), s);
        Stop();
    }
}

TEST_F(PlayLayout, EveryPageAndPopupOfThePlayScreenStandsInsideTheWindow) {
    struct Page {
        const char* panel;
        std::vector<json> open, close;
    };
    const std::vector<Page> pages = {
        {"go_Panel_Item", {{{"op", "click"}, {"name", "go_UseItemButton"}}}, {{{"op", "click"}, {"name", "Close_ItemPage"}}}},
        {"panel_MoreGamesPopup", {{{"op", "click"}, {"name", "Click_MoreGames"}}}, {{{"op", "click"}, {"name", "Click_CloseMoreGames"}}}},
        {"panel_Reward_Dragon", {{{"op", "newAnimal"}, {"level", 3}, {"isNewAnimal", true}}},
         {{{"op", "click"}, {"name", "button_Close_Dragon"}}}},
        // A player without a nickname is asked for one before the ranking shows.
        {"panel_NickNameInput", {{{"op", "click"}, {"name", "Click_OpenRanking"}}}, {}},
    };
    for (Screen s : {Screen{540, 960}, Screen{1080, 2400}, Screen{1280, 720}}) {
        SCOPED_TRACE(Name(s));
        StartGame(s);
        // The bomb button opens its page only with pieces to pick.
        for (int i = 0; i < 3; ++i) Send({{"op", "place"}, {"level", 1}, {"x", i - 1}, {"y", -5}});
        Frames(60);
        for (const Page& page : pages) {
            SCOPED_TRACE(page.panel);
            for (const json& command : page.open) Send(command);
            Frames(60);
            const json panels = Layout()["panels"];
            ASSERT_TRUE(panels.contains(page.panel)) << panels.dump();
            ExpectInside(Read(page.panel, panels[page.panel]), s);
            for (const json& command : page.close) Send(command);
            Frames(60);
        }
        Stop();
    }
}

} // namespace
