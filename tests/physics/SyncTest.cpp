// What the world reads from objects before a step and writes back after it: only what code
// marked is read, only awake bodies are written, and the two never drift apart.
#include "tests/physics/PhysicsFixture.h"

#include <functional>
#include <string>
#include <utility>

namespace mb::physics::test {
namespace {

/// Counts the transform marks of one object (the world clears them as it writes back).
class MarkCounter : public engine::TransformWatcher {
public:
    explicit MarkCounter(Object* object) : object_(object) { object_->WatchTransform(this); }
    ~MarkCounter() { object_->UnwatchTransform(this); }
    void OnTransformMarked(Object&) override { ++marks; }
    int marks = 0;

private:
    Object* object_;
};

using SyncTest = PhysicsTest;

// Every shown dynamic body's object sits exactly where its body is.
void ExpectObjectsOnTheirBodies(const std::vector<Object*>& pieces) {
    for (Object* p : pieces) {
        if (!p->activeInHierarchy()) continue;
        SCOPED_TRACE(p->name());
        EXPECT_EQ(At(p), Body(p)->position());
    }
}

TEST(TransformMark, ReachesWatchersOfTheObjectAndItsChildrenOncePerClear) {
    engine::Engine engine;
    Board board;
    board.Open();
    Object* parent = board.scene->CreateObject("parent");
    Object* child = parent->CreateChild("child");
    Object* unwatched = board.scene->CreateObject("plain");
    MarkCounter onParent(parent), onChild(child);

    parent->SetPosition({1, 0, 0});
    parent->SetRotation(30);   // already marked: nobody is told twice
    EXPECT_EQ(onParent.marks, 1);
    EXPECT_EQ(onChild.marks, 1);
    EXPECT_TRUE(child->transformMarked());

    parent->ClearTransformMark();
    parent->transform().localScale = {2, 2, 1};
    EXPECT_EQ(onParent.marks, 2);
    EXPECT_EQ(onChild.marks, 1);   // the child's own mark is still set
    child->ClearTransformMark();
    parent->SetPosition({2, 0, 0});
    EXPECT_EQ(onChild.marks, 2);

    // Reading through a const object marks nothing; an object nobody watches keeps no mark.
    child->ClearTransformMark();
    (void)std::as_const(*child).transform();
    EXPECT_FALSE(child->transformMarked());
    unwatched->SetPosition({3, 0, 0});
    EXPECT_FALSE(unwatched->transformMarked());
}

TEST_F(SyncTest, CodeMovingAnObjectBetweenStepsIsSeenByTheNextStep) {
    board.PlayBox();
    struct Case {
        const char* name;
        bool asleep;
        std::function<void(Object* piece)> move;   // to (2, 3) at 45 degrees
    };
    const Case cases[] = {
        {"SetPosition, awake", false, [](Object* p) { p->SetPosition({2, 3, 0}); p->SetRotation(45); }},
        {"SetPosition, asleep", true, [](Object* p) { p->SetPosition({2, 3, 0}); p->SetRotation(45); }},
        {"transform write, awake", false,
         [](Object* p) {
             p->transform().localPosition = {2, 3, 0};
             p->transform().localRotation = 45;
         }},
        {"transform write, asleep", true,
         [](Object* p) {
             p->transform().localPosition = {2, 3, 0};
             p->transform().localRotation = 45;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* piece = Circle("piece" + std::to_string(n), {-3.0f + 1.5f * static_cast<float>(n), c.asleep ? 0.5f : 6.0f}, 0.4f);
        ++n;
        Step(c.asleep ? 100 : 2);
        ASSERT_NE(piece->position().x, 2.0f);
        c.move(piece);
        // A query before the step sees the new place too.
        EXPECT_EQ(world.OverlapPoint({2, 3}), CircleOf(piece));
        Step();
        EXPECT_EQ(At(piece).x, 2.0f);
        EXPECT_LT(At(piece).y, 3.0f);
        EXPECT_GT(At(piece).y, 2.9f);
        EXPECT_NEAR(piece->rotation(), 45, 1e-3f);
        piece->SetActive(false);   // out of the next case's way
    }
}

TEST_F(SyncTest, MovingAParentMovesTheCollidersUnderIt) {
    // A shelf (a static collider) on a child of a plain object, and a body on a child too.
    Object* rack = board.scene->CreateObject("rack");
    Object* shelf = rack->CreateChild("shelf");
    shelf->SetPosition({0, 0, 0});
    shelf->AddComponent<BoxCollider2D>()->SetSize({2, 0.2f});
    Object* holder = board.scene->CreateObject("holder");
    Object* carried = holder->CreateChild("carried");
    carried->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
    carried->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    Step();
    ASSERT_EQ(world.OverlapPoint({0, 0}), shelf->GetComponent<BoxCollider2D>());

    rack->SetPosition({3, 1, 0});
    rack->SetRotation(90);   // the shelf stands upright now
    holder->transform().localPosition = {-3, 2, 0};
    Step();
    EXPECT_EQ(world.OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(world.OverlapPoint({3, 1.9f}), shelf->GetComponent<BoxCollider2D>());
    EXPECT_EQ(world.OverlapPoint({3.9f, 1}), nullptr);
    EXPECT_EQ(Body(carried)->position(), (Vec2{-3, 2}));

    // A collider on a child of a falling piece follows it down after each write-back.
    board.PlayBox();
    Object* piece = Circle("piece", {-1, 6}, 0.4f);
    Object* antenna = piece->CreateChild("antenna");
    antenna->transform().localPosition = {0, 0.6f, 0};
    antenna->AddComponent<BoxCollider2D>()->SetSize({0.1f, 0.2f});
    Step(150);
    ASSERT_NEAR(At(piece).y, 0.4f, 0.02f);
    EXPECT_EQ(world.OverlapPoint({-1, 1.0f}), antenna->GetComponent<BoxCollider2D>());
}

TEST_F(SyncTest, OnlyAwakeBodiesAreWrittenBack) {
    board.PlayBox();
    Object* sleeper = Circle("sleeper", {-2, 0.5f}, 0.5f);
    Object* faller = Circle("faller", {2, 3}, 0.5f);
    Body(faller)->SetGravityScale(0);   // drifts in the air, awake
    Body(faller)->SetVelocity({0, 0.1f});
    MarkCounter onSleeper(sleeper), onFaller(faller);
    Step(100);   // the sleeper sleeps
    onSleeper.marks = 0;
    onFaller.marks = 0;
    Step(5);
    EXPECT_EQ(onSleeper.marks, 0);
    EXPECT_EQ(onFaller.marks, 5);   // each step's place, each step

    // Landing on the sleeper wakes it: it is written back from then on.
    faller->SetPosition({-2, 2, 0});
    Body(faller)->SetGravityScale(1);
    Step();
    onSleeper.marks = 0;
    for (int i = 0; i < 40 && onSleeper.marks == 0; ++i) Step();
    EXPECT_GT(onSleeper.marks, 0);
    Step(200);
    ExpectObjectsOnTheirBodies({sleeper, faller});
    onSleeper.marks = 0;
    Step(5);
    EXPECT_EQ(onSleeper.marks, 0);   // both asleep again
}

TEST_F(SyncTest, AHiddenBodyMovedWhileHiddenStartsFromItsNewPlace) {
    board.PlayBox();
    Object* holder = board.scene->CreateObject("holder");
    Object* piece = Circle("piece", {0, 0.5f}, 0.5f);
    Object* child = holder->CreateChild("child");
    child->AddComponent<Rigidbody2D>();
    child->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    Step(100);
    struct Case {
        const char* name;
        Object* hidden;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"moved itself", piece, [&] { piece->SetPosition({3, 4, 0}); }},
        {"parent moved", child, [&] { holder->SetPosition({-3, 4, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hidden->SetActive(false);
        Step();
        c.move();
        const Vec2 expected = At(c.hidden);
        ASSERT_GT(expected.y, 3.5f);
        Step(3);   // nothing is placed while hidden
        EXPECT_FALSE(Body(c.hidden)->simulated());
        c.hidden->SetActive(true);
        Step();
        EXPECT_NEAR(At(c.hidden).x, expected.x, 1e-4f);
        EXPECT_LT(At(c.hidden).y, expected.y);
        EXPECT_GT(At(c.hidden).y, expected.y - 0.1f);
        Step(150);
        EXPECT_NEAR(At(c.hidden).y, 0.5f, 0.02f);
    }
}

TEST_F(SyncTest, ObjectsStayOnTheirBodiesThroughABusyBoard) {
    board.PlayBox();
    std::vector<Object*> pieces;
    for (int i = 0; i < 30; ++i) {
        const float x = -4.0f + 0.9f * static_cast<float>(i % 9);
        pieces.push_back(Circle("p" + std::to_string(i), {x, 0.5f + 1.1f * static_cast<float>(i / 9)},
                                0.35f + 0.05f * static_cast<float>(i % 3)));
    }
    Step(300);   // settled and asleep
    // A heavy drop into the pile, a piece taken out from under others, one teleported, one
    // re-used from the side as a pool would: every step, each object must match its body.
    pieces.push_back(Circle("heavy", {0, 9}, 0.8f, RigidbodyType2D::Dynamic, 20));
    for (int s = 0; s < 240; ++s) {
        if (s == 30) pieces[4]->SetActive(false);
        if (s == 60) pieces[20]->SetPosition({4, 8, 0});
        if (s == 90) {
            pieces[4]->SetPosition({-4, 9, 0});
            pieces[4]->SetActive(true);
        }
        Step();
        ExpectObjectsOnTheirBodies(pieces);
        if (HasFailure()) {
            ADD_FAILURE() << "at step " << s;
            return;
        }
    }
}

} // namespace
} // namespace mb::physics::test
