// The game-over chain on screens of every shape: the iris, which starts 150 times its size, must
// reach the panel headless and in a window without handing the renderer a rectangle far larger
// than the screen; and the box with its floor and frame must stand wholly inside the game-over
// picture, under the score, next and rank widgets.
#include "tests/scenarios/DriverFixture.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "platform/engine/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"

#include <cstdlib>
#include <string>

namespace {

struct Screen {
    int width, height;
};

std::string Name(Screen s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
void PrintTo(Screen s, std::ostream* os) { *os << Name(s); }
std::string ScreenName(const ::testing::TestParamInfo<Screen>& param) { return Name(param.param); }

// The phone and tablet shapes the game is laid out for, the landscape desktop windows, a very
// small and a very large screen.
const Screen kDesignScreens[] = {{540, 960},   {720, 1280}, {900, 1600}, {1080, 1920},
                                 {1080, 2400}, {1536, 2048}, {2160, 3840}};
const Screen kLandscapeScreens[] = {{1280, 720}, {1920, 1080}};
const Screen kExtremeScreens[] = {{320, 480}};

class GameOverScreen : public DriverFixture {
protected:
    /// Boots at `screen` (in a window unless `headless`) and starts a game; false when the
    /// window cannot open.
    bool StartGame(Screen screen, bool headless) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> args = {"--data-dir", folder.string(), "--seed", "7", "--size", Name(screen)};
        // Every frame is drawn, so that each frame of the iris meets the renderer.
        if (headless) args.insert(args.begin(), {"--headless", "--draw-every-frame"});
        Options options;
        std::string error;
        EXPECT_TRUE(ParseOptions(args, options, error)) << error;
        app = std::make_unique<App>(options);
        if (!app->Init(error)) {
            app.reset();
            return false;
        }
        driver = std::make_unique<HeadlessDriver>(*app);
        for (int i = 0; i < 400 && !CS_PlayController::PlayController; ++i) Frames(1);
        EXPECT_TRUE(CS_PlayController::PlayController) << "the game scene never loaded";
        if (!CS_PlayController::PlayController) return true;
        Frames(2);
        Send({{"op", "click"}, {"name", "Click_StartButton"}});
        for (int i = 0; i < 30 && !Play().CurrentBubble; ++i) Frames(1);
        EXPECT_NE(Play().CurrentBubble, nullptr) << "no piece was dealt";
        return true;
    }
    static CS_PlayController& Play() { return *CS_PlayController::PlayController; }
    static mb::engine::Object* Find(const std::string& name) {
        mb::engine::Scene* scene = mb::engine::SceneManager::GetSceneByName("Scene_Game");
        return scene ? scene->FindObject(name) : nullptr;
    }

    /// Ends the game and runs it to the panel; checks every frame's largest draw on the way.
    void RunChainToPanel() {
        mb::render::Renderer* renderer = app->renderer();
        ASSERT_NE(renderer, nullptr);
        const float limit = 2.0f * static_cast<float>(renderer->width() + renderer->height());
        Send({{"op", "gameOver"}});
        float largest = 0;
        bool irisSeen = false, panel = false;
        for (int frame = 0; frame < 600 && !panel; ++frame) {
            Frames(1);
            largest = std::max(largest, renderer->largestDrawSide());
            irisSeen |= Play().rect_CircleMask && Play().rect_CircleMask->activeSelf();
            panel = Play().panel_GameOver && Play().panel_GameOver->activeSelf();
        }
        EXPECT_TRUE(irisSeen) << "the iris never closed";
        EXPECT_TRUE(panel) << "the game-over panel never showed";
        EXPECT_LE(largest, limit) << "a draw reached the renderer far larger than the screen";
        EXPECT_FLOAT_EQ(Play().rect_CircleMask->transform().localScale.x, 1.5f);
    }

    /// A sprite renderer's rectangle on screen (pixels, origin top left), through the main camera.
    static mb::Rect OnScreen(const mb::render::SpriteRenderer& sprite) {
        const mb::render::Camera* camera = mb::render::Camera::main();
        const mb::engine::Object& object = *sprite.gameObject();
        const mb::Vec2 size = sprite.sprite->worldSize();
        const mb::Vec3 scale = object.lossyScale(), at = object.position();
        const float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
        const mb::Vec2 pivot = sprite.sprite->pivot;
        const mb::Vec3 topLeft = camera->WorldToScreenPoint({at.x - pivot.x * w, at.y + (1 - pivot.y) * h, at.z});
        const mb::Vec3 bottomRight = camera->WorldToScreenPoint({at.x + (1 - pivot.x) * w, at.y - pivot.y * h, at.z});
        return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    }
};

class GameOverChain : public GameOverScreen, public ::testing::WithParamInterface<Screen> {};

TEST_P(GameOverChain, TheIrisClosesAndThePanelShowsHeadless) {
    ASSERT_TRUE(StartGame(GetParam(), true));
    ASSERT_TRUE(CS_PlayController::PlayController);
    RunChainToPanel();
}

// Needs a display (run the suite under xvfb-run); SDL_RENDER_DRIVER=software takes the renderer
// the window falls back to.
TEST_P(GameOverChain, TheIrisClosesAndThePanelShowsInAWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!StartGame(GetParam(), false)) GTEST_SKIP() << "the window did not open";
    ASSERT_TRUE(CS_PlayController::PlayController);
    RunChainToPanel();
}

INSTANTIATE_TEST_SUITE_P(Design, GameOverChain, ::testing::ValuesIn(kDesignScreens),
                         ScreenName);
INSTANTIATE_TEST_SUITE_P(Landscape, GameOverChain, ::testing::ValuesIn(kLandscapeScreens),
                         ScreenName);
INSTANTIATE_TEST_SUITE_P(Extreme, GameOverChain, ::testing::ValuesIn(kExtremeScreens),
                         ScreenName);

class BoxInPicture : public GameOverScreen, public ::testing::WithParamInterface<Screen> {};

TEST_P(BoxInPicture, TheBoxFloorAndFrameStandInsideTheGameOverPicture) {
    const Screen screen = GetParam();
    ASSERT_TRUE(StartGame(screen, true));
    ASSERT_TRUE(CS_PlayController::PlayController);
    // The pixels the capture copies: whole-pixel corner and size, rows counted from the top.
    const CaptureRect capture = CS_UI_Share::CaptureRectFor(screen.width, screen.height, CS_UI_Share::kGameOverHeight,
                                                            CS_UI_Share::kGameOverRaise);
    const float left = std::floor(capture.x), right = left + static_cast<float>(capture.pictureWidth);
    const float bottom = static_cast<float>(screen.height) - std::floor(capture.y);
    const float top = bottom - static_cast<float>(capture.pictureHeight);
    float boxTop = 1e9f, boxLeft = 1e9f, boxRight = -1e9f;
    for (const char* name : {"sr_Box", "sr_BoxFrame", "sr_Box_Sunset", "sr_BoxFrame_Sunset", "go_Floor", "go_Floor_Cat"}) {
        SCOPED_TRACE(name);
        const mb::engine::Object* object = Find(name);
        ASSERT_NE(object, nullptr);
        const auto* sprite = object->GetComponent<mb::render::SpriteRenderer>();
        ASSERT_TRUE(sprite && sprite->sprite);
        const mb::Rect r = OnScreen(*sprite);
        EXPECT_GE(r.x, left);
        EXPECT_LE(r.x + r.w, right);
        EXPECT_GE(r.y, top);
        EXPECT_LE(r.y + r.h, bottom);
        boxTop = std::min(boxTop, r.y);
        boxLeft = std::min(boxLeft, r.x);
        boxRight = std::max(boxRight, r.x + r.w);
    }
    if (screen.height <= screen.width) return;   // landscape keeps the portrait widgets over the box
    // The play screen's widgets stay above the box wherever they share its columns.
    for (const char* name : {"tmp_BestScore", "image_BestScore_Bg", "tmp_Score", "text_Score", "tmp_NextFruit_Next",
                             "image_NextFruit_Bg", "Click_PauseButton", "Click_OpenRanking", "slider_Rank", "PercentRanking"}) {
        SCOPED_TRACE(name);
        const mb::engine::Object* object = Find(name);
        ASSERT_NE(object, nullptr);
        std::vector<const mb::engine::Object*> parts = {object};
        for (const auto& child : object->children()) parts.push_back(child.get());
        for (const mb::engine::Object* part : parts) {
            const auto* rect = part->GetComponent<mb::ui::RectTransform>();
            if (!rect) continue;
            const mb::Rect r = rect->screenRect();
            if (r.x + r.w <= boxLeft || r.x >= boxRight) continue;
            EXPECT_LE(r.y + r.h, boxTop) << part->name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Design, BoxInPicture, ::testing::ValuesIn(kDesignScreens),
                         ScreenName);
INSTANTIATE_TEST_SUITE_P(Landscape, BoxInPicture, ::testing::ValuesIn(kLandscapeScreens),
                         ScreenName);

} // namespace
