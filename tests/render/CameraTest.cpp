// The orthographic camera: fixed points of the world-to-screen mapping, the round trip, the main camera.
#include "platform/render/Camera.h"
#include "tests/render/HeadlessFixture.h"

namespace mb::render {
namespace {

using CameraTest = testing::HeadlessFixture;   // 200 × 400 pixels

TEST_F(CameraTest, MapsWorldPointsToScreenPixelsFromTheTopLeft) {
    auto* object = Make("Main Camera");
    object->SetPosition({1, 2, -10});
    auto* camera = object->AddComponent<Camera>();
    camera->orthographicSize = 5;   // 10 units tall on 400 pixels: 40 pixels a unit
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
    EXPECT_FLOAT_EQ(camera->pixelsPerUnit(), 40);
    struct Case {
        Vec3 world;
        Vec2 screen;
    };
    const Case cases[] = {
        {{1, 2, 0}, {100, 200}},      // the camera's centre
        {{2, 2, 0}, {140, 200}},      // right is right
        {{1, 7, 0}, {100, 0}},        // up is towards the top edge
        {{-1.5f, -3, 0}, {0, 400}},   // bottom-left corner
        {{3.5f, 7, 0}, {200, 0}},     // top-right corner
    };
    for (const Case& c : cases) {
        Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-4) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-4) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(s.z, 10, 1e-4);
    }
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    auto* object = Make("Main Camera");
    object->SetPosition({-3, 0.5f, -10});
    auto* camera = object->AddComponent<Camera>();
    camera->orthographicSize = 12.5f;
    for (Vec2 p : {Vec2{0, 0}, Vec2{13, 377}, Vec2{199.5f, 0.25f}, Vec2{100, 200}}) {
        Vec3 world = camera->ScreenToWorldPoint({p.x, p.y, 10});
        EXPECT_NEAR(world.z, 0, 1e-5);
        Vec3 back = camera->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
}

TEST_F(CameraTest, MainIsTheFirstActiveMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* first = Make("A")->AddComponent<Camera>();
    auto* second = Make("B")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    second->isMainCamera = false;
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
} // namespace mb::render
