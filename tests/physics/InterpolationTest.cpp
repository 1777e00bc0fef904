// Drawing places between physics steps: bodies are drawn between their last two stepped places,
// while the objects (what the game reads) keep the stepped ones; placed bodies are not smeared.
#include "tests/physics/PhysicsFixture.h"

#include <cmath>
#include <string>

namespace mb::physics::test {
namespace {

using InterpolationTest = PhysicsTest;

struct Drawn {
    bool moved = false;
    Vec3 position;
    float rotation = 0;
};

Drawn DrawnAt(const PhysicsWorld& world, const Object* o, double fraction) {
    Drawn d;
    d.moved = world.DrawPoseAt(*o, fraction, d.position, d.rotation);
    return d;
}

TEST_F(InterpolationTest, FallingBodyIsDrawnBetweenItsLastTwoStepsAndKeepsItsSteppedPlace) {
    Object* piece = Circle("piece", {0, 5}, 0.5f);
    Body(piece)->SetAngularVelocity(90);
    Step(3);
    const Vec2 before = At(piece);
    const float turnedBefore = piece->rotation();
    Step();
    const Vec2 after = At(piece);
    const float turnedAfter = piece->rotation();
    ASSERT_LT(after.y, before.y);
    ASSERT_GT(turnedAfter, turnedBefore);

    const double fractions[] = {0.0, 0.25, 0.5, 0.9, 1.0};
    for (double f : fractions) {
        SCOPED_TRACE(f);
        const Drawn d = DrawnAt(world, piece, f);
        ASSERT_TRUE(d.moved);
        const float t = static_cast<float>(f);
        EXPECT_NEAR(d.position.y, before.y + (after.y - before.y) * t, 1e-5f);
        EXPECT_NEAR(d.position.x, before.x + (after.x - before.x) * t, 1e-5f);
        EXPECT_NEAR(d.rotation, turnedBefore + (turnedAfter - turnedBefore) * t, 1e-3f);
        EXPECT_LE(d.position.y, before.y);
        EXPECT_GE(d.position.y, after.y);
    }
    EXPECT_EQ(DrawnAt(world, piece, 0).position.xy(), before);
    EXPECT_EQ(DrawnAt(world, piece, 1).position.xy(), after);
    // Asking where to draw changes nothing the game reads.
    EXPECT_EQ(At(piece), after);
    EXPECT_EQ(Body(piece)->position(), after);
}

TEST_F(InterpolationTest, EngineFractionFollowsTheTimeAccumulatedSinceTheLastStep) {
    Object* piece = Circle("piece", {0, 5}, 0.5f);
    ASSERT_EQ(engine::CurrentDrawPoseSource(), &world);
    // Frames of 1/60 s against steps of 1/50 s: each frame leaves a different remainder.
    for (int frame = 1; frame <= 12; ++frame) {
        SCOPED_TRACE(frame);
        engine.RunFrame(1.0 / 60);
        const double expected = std::fmod(frame / 60.0, engine::Time::kFixedStep) / engine::Time::kFixedStep;
        const double f = engine::Time::fixedStepFraction();
        EXPECT_NEAR(std::fmin(f, 1 - f), std::fmin(expected, 1 - expected), 1e-6);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
        Drawn viaEngine;
        const bool moved = engine::CurrentDrawPoseSource()->DrawPose(*piece, viaEngine.position, viaEngine.rotation);
        const Drawn direct = DrawnAt(world, piece, f);
        ASSERT_EQ(moved, direct.moved);
        if (moved) {
            EXPECT_EQ(viaEngine.position, direct.position);
        }
    }
}

TEST_F(InterpolationTest, DrawnPlacesMoveSmoothlyAtSixtyFrames) {
    Object* piece = Circle("piece", {0, 8}, 0.5f);
    auto drawnY = [&] {
        const Drawn d = DrawnAt(world, piece, engine::Time::fixedStepFraction());
        return d.moved ? d.position.y : piece->position().y;
    };
    engine.RunFrame(1.0 / 60);
    float last = drawnY();
    // Falling from rest, every frame is drawn lower than the one before, even the frames in
    // which no step ran.
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        engine.RunFrame(1.0 / 60);
        const float y = drawnY();
        EXPECT_LT(y, last);
        last = y;
    }
}

TEST_F(InterpolationTest, PlacedBodiesAreDrawnWhereTheyAre) {
    struct Case {
        std::string name;
        std::function<void(Object*)> afterStep;
    };
    const Case cases[] = {
        {"moved by code after the step", [](Object* o) { o->SetPosition({2, 3, 0}); }},
        {"turned by code after the step", [](Object* o) { o->SetRotation(45); }},
        {"made kinematic", [](Object* o) { Body(o)->SetIsKinematic(true); }},
        {"hidden for a step and shown again in place",
         [this](Object* o) {
             o->SetActive(false);
             Step();
             o->SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* piece = Circle(c.name, {0, 5}, 0.5f);
        Step(3);
        ASSERT_TRUE(DrawnAt(world, piece, 0.5).moved);
        c.afterStep(piece);
        // Shown again or re-typed: settled at the next flush, before any step.
        world.Flush();
        EXPECT_FALSE(DrawnAt(world, piece, 0.5).moved);
        piece->SetActive(false);
    }
}

TEST_F(InterpolationTest, TeleportedBodyIsDrawnFromItsNewPlaceNotFromTheOldOne) {
    Object* piece = Circle("piece", {-3, 5}, 0.5f);
    Step(5);
    piece->SetPosition({3, 7, 0});   // reused from the pool, dealt at the top
    Step();
    const Drawn start = DrawnAt(world, piece, 0);
    ASSERT_TRUE(start.moved);
    EXPECT_EQ(start.position.xy(), Vec2(3, 7));
    EXPECT_LT(DrawnAt(world, piece, 1).position.y, 7);
}

TEST_F(InterpolationTest, SleepingAndStaticBodiesAreDrawnWhereTheyAre) {
    board.PlayBox();
    Object* piece = Circle("piece", {0, 0.6f}, 0.5f);
    Object* wall = board.scene->CreateObject("wall");
    wall->SetPosition({-3, 0.5f, 0});
    wall->AddComponent<BoxCollider2D>()->SetSize({1, 1});
    Object* pinned = Circle("pinned", {3, 3}, 0.5f, RigidbodyType2D::Static);
    auto awake = [&] {
        for (b2Body* x = world.box2d().GetBodyList(); x; x = x->GetNext())
            if (x->GetUserData().pointer == reinterpret_cast<uintptr_t>(Body(piece))) return x->IsAwake();
        return true;
    };
    int steps = 0;
    for (; awake() && steps < 500; ++steps) Step();
    ASSERT_LT(steps, 500) << "the piece never fell asleep";
    Step(2);   // the step it fell asleep in is written once more; then no longer
    ASSERT_FALSE(awake());
    for (Object* o : {piece, wall, pinned}) {
        SCOPED_TRACE(o->name());
        EXPECT_FALSE(DrawnAt(world, o, 0.5).moved);
    }
}

TEST_F(InterpolationTest, ChildIsDrawnOnItsMovingParentBody) {
    Object* piece = Circle("piece", {0, 5}, 0.5f);
    Body(piece)->SetAngularVelocity(180);
    Object* face = piece->CreateChild("face");
    face->transform().localPosition = {0.25f, 0, 0};
    Step(3);
    const Drawn body = DrawnAt(world, piece, 0.5);
    const Drawn child = DrawnAt(world, face, 0.5);
    ASSERT_TRUE(body.moved);
    ASSERT_TRUE(child.moved);
    // Kept at its distance from the body's centre, turned with it.
    const Vec2 offset = child.position.xy() - body.position.xy();
    EXPECT_NEAR(std::hypot(offset.x, offset.y), 0.25f, 1e-4f);
    const float angle = std::atan2(offset.y, offset.x) * 57.29578f;
    EXPECT_NEAR(std::remainder(angle - body.rotation, 360.0f), 0, 1e-2f);
    EXPECT_NEAR(std::remainder(child.rotation - body.rotation, 360.0f), 0, 1e-3f);
    // A child moved by code on its body keeps its new place on the drawn body.
    face->transform().localPosition = {0, 0.5f, 0};
    const Drawn moved = DrawnAt(world, face, 0.5);
    ASSERT_TRUE(moved.moved);
    const Vec2 offsetNow = moved.position.xy() - body.position.xy();
    EXPECT_NEAR(std::hypot(offsetNow.x, offsetNow.y), 0.5f, 1e-4f);
}

} // namespace
} // namespace mb::physics::test
