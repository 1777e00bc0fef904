// Camera fit and frame rate: each component runs once when its scene starts. The fit is checked
// on screens of chosen shapes (a headless renderer of that size), the frame rate per platform.
#include "Script/Camera/CameraScreenResolution.h"
#include "Script/Camera/TargetFps.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace mb;
using namespace mb::engine;

namespace {

// Table-driven tests build a tiny "Scene_Game" around one component, run a frame so that it
// starts, and compare the camera or the target frame rate with worked-out values. The orthographic
// size is half the visible height in world units, so size times aspect is half the width; a fit to
// the width therefore sets the size to the wanted half width divided by the aspect. Scene builders
// capture the locals of their pass by reference, so each pass registers its builder again before
// loading the scene.
struct FitCase {
    std::string name;
    int width, height;                 // screen pixels
    // Called by the scene builder right after the component is added, before the first frame;
    // fields it leaves alone keep the component's defaults.
    std::function<void(CameraScreenResolution&)> settings;
    float startSize;
    Vec3 startPos;
    // The expected values begin here: whether the fit chose the width, then the camera's size and
    // position afterwards.
    bool maintainWidth;
    float size;
    Vec3 pos;
};

TEST(CameraFit, FitsTheMainCameraOncePerScreenShape) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    log::SetStderr(false);
    const std::vector<FitCase> cases = {
        {"portrait defaults on 1080x2400 fit the wanted width", 1080, 2400,
         [](CameraScreenResolution& c) { c.IsVerticalMode = true; }, 5, {0, 0, -10}, true, 19.2f / 0.45f, {0, 0, -10}},
        {"overscan portrait of exactly the wanted shape fits the width", 900, 1600,
         [](CameraScreenResolution& c) {
             // 900/1600 and 9/16 are both 0.5625. In portrait a tie still fits the width: 9 /
             // 0.5625 = 16.
             c.IsVerticalMode = true;
             c.OverScan = true;
             c.WantedScreenX = 9;
             c.WantedScreenY = 16;
         },
         5, {0, 0, -10}, true, 16, {0, 0, -10}},
        {"overscan portrait a little wider than wanted keeps the size", 901, 1600,
         [](CameraScreenResolution& c) {
             // One pixel more gives 901/1600 = 0.563125, above 0.5625, so the start size of 5
             // stays.
             c.IsVerticalMode = true;
             c.OverScan = true;
             c.WantedScreenX = 9;
             c.WantedScreenY = 16;
         },
         5, {0, 0, -10}, false, 5, {0, 0, -10}},
        {"overscan landscape of exactly the wanted shape keeps the size", 1600, 900,
         [](CameraScreenResolution& c) {
             // In landscape the tie goes the other way: at exactly 16/9 the size is kept.
             c.OverScan = true;
             c.WantedScreenX = 16;
             c.WantedScreenY = 9;
         },
         7, {0, 0, -10}, false, 7, {0, 0, -10}},
        {"overscan landscape narrower than wanted fits the width", 1599, 900,
         [](CameraScreenResolution& c) {
             // 1599/900 is about 1.7767, just under 16/9, so the width is fitted and the size
             // becomes about 9.006.
             c.OverScan = true;
             c.WantedScreenX = 16;
             c.WantedScreenY = 9;
         },
         7, {0, 0, -10}, true, 16 / (1599.0f / 900.0f), {0, 0, -10}},
        {"adapt 0 keeps the camera where it was", 1080, 1920, [](CameraScreenResolution&) {}, 8, {3, 4, -10}, false, 8,
         {3, 4, -10}},
        {"adapt x 1 keeps the right edge, adapt y -1 the bottom", 1080, 1920,
         [](CameraScreenResolution& c) {
             // The aspect is 0.5625, so half the width is 8 x 0.5625 = 4.5. Moving x by 19.2 - 4.5
             // = 14.7 to 17.7 puts the right edge at 22.2, which is 3 + 19.2. Moving y down by
             // 10.8 - 8 = 2.8 to 1.2 puts the bottom at -6.8, which is 4 - 10.8.
             c.adaptPositionX = 1;
             c.adaptPositionY = -1;
         },
         8, {3, 4, -10}, false, 8, {3 + (19.2f - 8 * 0.5625f), 4 - (10.8f - 8), -10}},
        {"a fit to the width moves only vertically", 1080, 2400,
         [](CameraScreenResolution& c) {
             // After the fit half the width is already 19.2, so x has nothing to make up. The size
             // is about 42.67, so y moves by 10.8 - 42.67 to about -29.87, which keeps the top
             // edge at 2 + 10.8 = 12.8.
             c.IsVerticalMode = true;
             c.adaptPositionX = 1;
             c.adaptPositionY = 1;
         },
         5, {1, 2, -10}, true, 19.2f / 0.45f, {1, 2 + (10.8f - 19.2f / 0.45f), -10}},
    };
    for (const FitCase& fit : cases) {
        SCOPED_TRACE(fit.name);
        auto engine = std::make_unique<Engine>();
        auto renderer = render::Renderer::CreateHeadless(fit.width, fit.height);
        ASSERT_NE(renderer, nullptr);
        // Filled in by the scene builder; the check after the first frame shows that it ran.
        CameraScreenResolution* component = nullptr;
        render::Camera* camera = nullptr;
        SceneManager::Register("Scene_Game", [&](Scene& s) {
            Object* o = s.CreateObject("Main Camera");
            o->transform().localPosition = fit.startPos;
            camera = o->AddComponent<render::Camera>();
            camera->orthographicSize = fit.startSize;
            component = s.CreateObject("CameraScreenResolution")->AddComponent<CameraScreenResolution>();
            fit.settings(*component);
        });
        SceneManager::LoadScene("Scene_Game", LoadMode::Single);
        engine->RunFrame(1.0 / 60);
        ASSERT_NE(component, nullptr);

        EXPECT_EQ(component->ScreenWidth, static_cast<float>(fit.width));
        EXPECT_EQ(component->ScreenHeight, static_cast<float>(fit.height));
        EXPECT_EQ(component->maintainWidth, fit.maintainWidth);
        EXPECT_NEAR(camera->orthographicSize, fit.size, 1e-4f);
        const Vec3 pos = camera->gameObject()->position();
        EXPECT_NEAR(pos.x, fit.pos.x, 1e-4f);
        EXPECT_NEAR(pos.y, fit.pos.y, 1e-4f);
        EXPECT_EQ(pos.z, fit.pos.z);
        // The component remembers where the camera started, even in the rows that move it.
        EXPECT_EQ(component->CameraPos, fit.startPos);
        if (fit.maintainWidth) { EXPECT_NEAR(camera->orthographicSize * camera->aspect(), component->WantedScreenX, 1e-4f); }

        // Once per start: later frames change nothing.
        engine->RunFrame(1.0 / 60);
        EXPECT_NEAR(camera->gameObject()->position().x, fit.pos.x, 1e-4f);
        // Ends the engine while the renderer still exists. Left to scope exit, the renderer would
        // go first, as it was declared later.
        engine.reset();
    }
    log::SetStderr(true);
}

// Checks the same fit through the camera's projection, so an error shared by the size formula and
// the table above would show up as a wrong pixel.
TEST(CameraFit, PortraitDefaultsOn1080x2400ShowTheWantedWidth) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto engine = std::make_unique<Engine>();
    auto renderer = render::Renderer::CreateHeadless(1080, 2400);
    ASSERT_NE(renderer, nullptr);
    render::Camera* camera = nullptr;
    SceneManager::Register("Scene_Game", [&](Scene& s) {
        camera = s.CreateObject("Main Camera")->AddComponent<render::Camera>();
        s.CreateObject("CameraScreenResolution")->AddComponent<CameraScreenResolution>()->IsVerticalMode = true;
    });
    SceneManager::LoadScene("Scene_Game", LoadMode::Single);
    engine->RunFrame(1.0 / 60);
    // 19.2 / (1080/2400) = 42.667, within 0.005 of the rounded 42.67.
    EXPECT_NEAR(camera->orthographicSize, 42.67f, 0.005f);
    // 38.4 world units across: a point at x = 19.2 sits on the screen's right edge.
    EXPECT_NEAR(camera->WorldToScreenPoint({19.2f, 0, 0}).x, 1080.0f, 0.05f);
    EXPECT_NEAR(camera->WorldToScreenPoint({-19.2f, 0, 0}).x, 0.0f, 0.05f);
    engine.reset();
}

// MaxFrameRate wins over both per-platform values, as the last row shows with 200 despite 144 and
// 30. Without it the editor takes the PC value and Android its own; the iPhone row expects 60,
// like Android's default.
TEST(TargetFrameRate, PicksTheTargetByPlatform) {
    struct Row {
        bool maxFrameRate;
        RuntimePlatform platform;
        int onPC, onAndroid;   // the scene's values; 0 keeps the default
        int expected;
    };
    const std::vector<Row> rows = {
        {true, RuntimePlatform::Android, 0, 0, 200},
        {true, RuntimePlatform::WindowsEditor, 0, 0, 200},
        {false, RuntimePlatform::WindowsEditor, 0, 0, 1000},
        {false, RuntimePlatform::Android, 0, 0, 60},
        {false, RuntimePlatform::IPhonePlayer, 0, 0, 60},
        {false, RuntimePlatform::WindowsEditor, 144, 30, 144},
        {false, RuntimePlatform::Android, 144, 30, 30},
        {true, RuntimePlatform::Android, 144, 30, 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.expected) + (row.maxFrameRate ? " with MaxFrameRate" : ""));
        Engine engine;
        // Set before the frame in which the component starts, since the choice is made once, at
        // that point.
        engine.SetPlatform(row.platform);
        SceneManager::Register("Scene_Game", [&](Scene& s) {
            auto* fps = s.CreateObject("TargetFps")->AddComponent<TargetFps>();
            fps->MaxFrameRate = row.maxFrameRate;
            // Zero means the row leaves the field alone, so the component's own default is what
            // gets tested.
            if (row.onPC) fps->TargetFpsOnPC = row.onPC;
            if (row.onAndroid) fps->TargetFpsOnAndroid = row.onAndroid;
        });
        SceneManager::LoadScene("Scene_Game", LoadMode::Single);
        engine.RunFrame(1.0 / 60);
        EXPECT_EQ(Application::targetFrameRate(), row.expected);
    }
}

} // namespace
