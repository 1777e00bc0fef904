// Bodies following their objects: falling and landing, velocities in degrees, body types and
// mass, teleports, hiding, scale, the end of bodies, and bit-for-bit repeatable runs.
#include "tests/physics/PhysicsFixture.h"

#include <cmath>
#include <cstring>

namespace mb::physics::test {
namespace {

// Steps a small physics world and checks the objects' transforms against the bodies that drive
// them. Most tests use the fixture's world and board: they place objects, change them through
// Object, Rigidbody2D or the collider, call Step and compare. Changes made on an object reach its
// body with the next step, and the body's motion is written back after it, so a Step has to stand
// between a change and its check. The lifetime and determinism tests build their own engine and
// world, because creation and destruction are part of what they examine.
TEST_F(PhysicsTest, FallingCircleLandsOnFloorAndItsObjectFollows) {
    board.PlayBox();
    Object* piece = Circle("piece", {1, 5}, 0.5f);
    Step(10);
    EXPECT_LT(At(piece).y, 5.0f);
    EXPECT_EQ(At(piece), Body(piece)->position());   // written back after every step
    Step(150);
    EXPECT_NEAR(At(piece).y, 0.5f, 0.02f);
    EXPECT_NEAR(At(piece).x, 1.0f, 1e-4f);
    EXPECT_NEAR(Body(piece)->velocity().Length(), 0.0f, 1e-3f);
    // Asleep now: the place it settled in during its last moving step was written back too.
    ASSERT_FALSE(world.box2d().GetBodyList()->IsAwake());   // the newest body heads the list
    EXPECT_EQ(At(piece), Body(piece)->position());
}

TEST_F(PhysicsTest, VelocityAndSpinReadBackInDegreesAndMoveTheObject) {
    // Without gravity the motion is uniform, so one second must move the object by exactly its
    // velocity and turn it by its spin.
    world.SetGravity({0, 0});
    struct Case {
        const char* name;
        bool setWhileHidden;   // before the body exists
    };
    for (const Case& c : {Case{"shown", false}, Case{"hidden", true}}) {
        SCOPED_TRACE(c.name);
        Object* o = board.scene->CreateObject(c.name, !c.setWhileHidden);
        o->SetPosition({0, 0, 0});
        auto* rb = o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>();
        rb->SetVelocity({1, 2});
        rb->SetAngularVelocity(90);
        EXPECT_FLOAT_EQ(rb->velocity().x, 1);
        EXPECT_FLOAT_EQ(rb->velocity().y, 2);
        EXPECT_FLOAT_EQ(rb->angularVelocity(), 90);
        // Changes nothing for the shown case. For the hidden one it brings the body into being,
        // which must then start with the velocity and spin stored beforehand.
        o->SetActive(true);
        Step(50);   // one second
        EXPECT_NEAR(At(o).x, 1, 1e-3f);
        EXPECT_NEAR(At(o).y, 2, 1e-3f);
        EXPECT_NEAR(o->rotation(), 90, 1e-2f);
        EXPECT_NEAR(rb->angularVelocity(), 90, 1e-3f);
        // Takes this object out of the simulation, because the next case starts at the same origin
        // and follows the same path.
        o->SetActive(false);
    }
}

TEST_F(PhysicsTest, BodyTypeChangesKeepTheMassThatWasSet) {
    world.SetGravity({0, 0});
    using T = RigidbodyType2D;
    struct Case {
        const char* name;
        std::vector<T> types;   // applied in order, one step apart; the last is dynamic
        bool resizeAfter;
    };
    const Case cases[] = {
        {"kinematic then dynamic", {T::Kinematic, T::Dynamic}, false},
        {"static then dynamic", {T::Static, T::Dynamic}, false},
        {"dynamic, kinematic, dynamic", {T::Dynamic, T::Kinematic, T::Dynamic}, false},
        {"resized after the change", {T::Kinematic, T::Dynamic}, true},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = Circle(c.name, {x, 0}, 0.5f, T::Dynamic, 100);
        // Three units between neighbours keep circles of radius 0.8 or less apart, so no collision
        // disturbs the velocities.
        x += 3;
        Step();
        for (T type : c.types) {
            Body(o)->SetBodyType(type);
            Step();
        }
        if (c.resizeAfter) {
            // Box2D derives mass from density and area. At an unchanged density the area ratio
            // 0.64 / 0.25 = 2.56 would turn 100 into 256, so the set mass has to be applied again
            // after the reshape.
            CircleOf(o)->SetRadius(0.8f);
            Step();
        }
        EXPECT_FLOAT_EQ(Body(o)->mass(), 100);
        // An impulse of 100 changes the velocity of a mass of 100 by exactly 1.
        Body(o)->AddForce({100, 0}, ForceMode2D::Impulse);
        EXPECT_NEAR(Body(o)->velocity().x, 1, 1e-5f);
    }
}

TEST_F(PhysicsTest, KinematicSwitchStopsGravityAndIgnoresImpulses) {
    Object* o = Circle("held", {0, 5}, 0.5f, RigidbodyType2D::Kinematic, 100);
    Step(20);
    // Exact equality is intended: a kinematic body at rest must not drift even by a rounding
    // error.
    EXPECT_EQ(At(o).y, 5.0f);
    // On a dynamic body of mass 100 this impulse would give an upward speed of 10.
    Body(o)->AddForce({0, 1000}, ForceMode2D::Impulse);
    EXPECT_EQ(Body(o)->velocity(), (Vec2{0, 0}));
    Body(o)->SetIsKinematic(false);
    EXPECT_EQ(Body(o)->bodyType(), RigidbodyType2D::Dynamic);
    Step(5);
    EXPECT_LT(At(o).y, 5.0f);
}

TEST_F(PhysicsTest, SettingThePositionTeleportsEvenASleepingBody) {
    board.PlayBox();
    Object* piece = Circle("piece", {0, 0.5f}, 0.5f);
    Step(100);   // settled long enough to sleep
    ASSERT_NEAR(At(piece).y, 0.5f, 0.02f);
    // Only the object is moved. The body is asleep, so the new place takes effect only if the step
    // notices the change and wakes it.
    piece->SetPosition({2, 3, 0});
    piece->SetRotation(45);
    Step();
    EXPECT_EQ(At(piece).x, 2.0f);
    EXPECT_LT(At(piece).y, 3.0f);   // falling from the new place, not resting at the old one
    EXPECT_GT(At(piece).y, 2.9f);
    EXPECT_NEAR(piece->rotation(), 45, 1e-3f);
    Step(150);
    EXPECT_NEAR(At(piece).y, 0.5f, 0.02f);
    EXPECT_NEAR(At(piece).x, 2, 1e-3f);
}

TEST_F(PhysicsTest, HiddenObjectTakesNoPartUntilShownAgain) {
    board.PlayBox();
    Object* blocker = Circle("blocker", {0, 2}, 0.5f, RigidbodyType2D::Kinematic);
    Object* piece = Circle("piece", {0, 4}, 0.5f);
    blocker->SetActive(false);
    Step(150);
    EXPECT_NEAR(At(piece).y, 0.5f, 0.02f);   // fell through the hidden blocker
    for (auto& e : Recorder(piece)->entries) EXPECT_NE(e.collision.other, blocker);
    EXPECT_TRUE(Recorder(blocker)->entries.empty());
    EXPECT_EQ(At(blocker), (Vec2{0, 2}));

    blocker->SetActive(true);
    // The piece lies on the floor below the blocker by now, so it is lifted above it for the
    // second fall.
    piece->SetPosition({0, 4, 0});
    Step(150);
    // The blocker's centre at 2 plus the two radii of 0.5 gives 3.
    EXPECT_NEAR(At(piece).y, 3.0f, 0.05f);   // resting on the blocker now
    ASSERT_EQ(Recorder(blocker)->entries.size(), 1u);
    EXPECT_EQ(Recorder(blocker)->entries[0].collision.other, piece);
}

TEST_F(PhysicsTest, HidingWhatABodyRestsOnEndsTheContact) {
    board.PlayBox();
    Object* ledge = Box("ledge", {0, 2.5f}, {2, 1});   // top at 3
    Object* piece = Circle("piece", {0, 3.5f}, 0.5f);
    Step(100);
    ASSERT_NEAR(At(piece).y, 3.5f, 0.02f);
    // The piece may be asleep on the ledge. Removing the ledge must wake it, or it would stay
    // hanging at 3.5.
    ledge->SetActive(false);
    Step(150);
    EXPECT_NEAR(At(piece).y, 0.5f, 0.02f);
    EXPECT_TRUE(world.Raycast({0, 10}, {0, -1}).object != ledge);
}

TEST_F(PhysicsTest, ColliderFollowsTheObjectsScale) {
    board.PlayBox();
    Object* piece = Circle("piece", {0, 0.25f}, 0.5f);
    // The collider's radius is multiplied by the scale: 0.5 * 0.5 = 0.25, the height at which the
    // centre comes to rest.
    piece->transform().localScale = {0.5f, 0.5f, 0.5f};
    Step(50);
    EXPECT_NEAR(At(piece).y, 0.25f, 0.02f);
    // The pop-in: the scale grows step by step, and the collider with it.
    for (float s = 0.6f; s <= 1.0f; s += 0.1f) {
        piece->transform().localScale = {s, s, s};
        Step();
    }
    // Adding 0.1 repeatedly in floats may miss 1.0 by a rounding error, so the final scale is set
    // outright.
    piece->transform().localScale = {1, 1, 1};
    Step(100);
    EXPECT_NEAR(At(piece).y, 0.5f, 0.02f);
    // A new radius on a live collider (a piece refreshed to another level) reshapes it too.
    CircleOf(piece)->SetRadius(1);
    Step(100);
    EXPECT_NEAR(At(piece).y, 1.0f, 0.02f);
    // The point is 0.9 from the centre, inside the new radius of 1 but outside the old one of 0.5.
    EXPECT_EQ(world.OverlapPoint({0.9f, 1}), CircleOf(piece));
}

TEST_F(PhysicsTest, UnloadingTheSceneDestroysItsBodies) {
    board.PlayBox();
    Circle("a", {0, 2}, 0.5f);
    Circle("b", {1, 2}, 0.5f);
    Step();
    // Three bodies for the play box and one for each of the two circles.
    EXPECT_EQ(world.box2d().GetBodyCount(), 5);
    engine::SceneManager::UnloadScene("Physics");
    EXPECT_EQ(world.box2d().GetBodyCount(), 0);
    // Has no expectation of its own; the steps must simply run without reaching for the destroyed
    // objects.
    Step(3);
}

TEST(PhysicsLifetime, WorldOutlivingTheEngineLosesItsBodiesWithTheScene) {
    // Declared outside the block so that it outlives the engine, and its body count can still be
    // read after the engine is gone.
    PhysicsWorld world;
    {
        engine::Engine engine;
        world.Install(engine);
        Board board;
        board.Open();
        board.PlayBox();
        board.Circle("a", {0, 2}, 0.5f);
        engine.RunFrame(engine::Time::kFixedStep);
        EXPECT_EQ(world.box2d().GetBodyCount(), 4);
    }
    EXPECT_EQ(world.box2d().GetBodyCount(), 0);
}

// Pours pieces into the box with hides, shows, teleports and impulses along the way.
std::vector<float> Pour() {
    // Declared before the world, so the world is destroyed first, the opposite of the order in the
    // lifetime test.
    engine::Engine engine;
    PhysicsWorld world;
    world.Install(engine);
    Board board;
    board.Open();
    board.PlayBox();
    std::vector<Object*> pieces;
    for (int i = 0; i < 40; ++i) {
        // Place and size follow from the index alone, with no random source, so two runs start
        // alike. Piece 10 gets x = -4 + 1 + 0.13 = -2.87, y = 2 + 1.3 = 3.3 and radius 0.3.
        const float x = -4 + static_cast<float>(i % 9) + 0.13f * static_cast<float>(i % 3);
        const float y = 2 + static_cast<float>(i / 9) * 1.3f;
        pieces.push_back(board.Circle("p" + std::to_string(i), {x, y}, 0.3f + 0.05f * static_cast<float>(i % 5),
                                      RigidbodyType2D::Dynamic, 100));
    }
    for (int step = 0; step < 300; ++step) {
        if (step == 60) pieces[7]->SetActive(false);
        if (step == 90) {
            pieces[7]->SetActive(true);
            pieces[7]->SetPosition({0.2f, 7, 0});
        }
        if (step == 120)
            for (Collider2D* c : world.OverlapCircleAll({0, 1}, 2))
                if (Rigidbody2D* rb = c->attachedRigidbody()) rb->AddForce({0, 300}, ForceMode2D::Impulse);
        engine.RunFrame(engine::Time::kFixedStep);
    }
    std::vector<float> state;
    for (Object* p : pieces) {
        state.push_back(p->position().x);
        state.push_back(p->position().y);
        state.push_back(p->rotation());
    }
    return state;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsGiveIdenticalPositions) {
    const std::vector<float> first = Pour();
    const std::vector<float> second = Pour();
    ASSERT_EQ(first.size(), second.size());
    // Compares the bits, with no tolerance, so even 0.0 against -0.0 would fail. The size check
    // before it keeps the read within both vectors.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}

} // namespace
} // namespace mb::physics::test
