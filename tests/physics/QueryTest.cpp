// Ray casts and overlap queries: triggers, hidden and disabled colliders, rays that start
// inside a collider, the zero-length pick, and changes made just before the query.
#include "tests/physics/PhysicsFixture.h"

namespace mb::physics::test {
namespace {

// Fires rays and overlap queries at circles that stay where they are put: gravity is zero and
// Still makes kinematic bodies, so every expected hit can be worked out from centre and radius.
// Most tests query without stepping first, so the world has to take in pending object changes at
// query time. Results are compared as ordered lists, nearest first for rays and in order of
// creation for overlaps.
class QueryTest : public PhysicsTest {
protected:
    QueryTest() { world.SetGravity({0, 0}); }
    Object* Still(const std::string& name, Vec2 at, float radius) {
        return Circle(name, at, radius, RigidbodyType2D::Kinematic);
    }
};

// Keeps the order of the hits, so comparing the result with a list also checks the sorting.
std::vector<Object*> Objects(const std::vector<RaycastHit>& hits) {
    std::vector<Object*> out;
    for (auto& h : hits) out.push_back(h.object);
    return out;
}

TEST_F(QueryTest, RaycastSkipsTriggersUnlessAsked) {
    board.PlayBox();
    Object* floor = board.scene->FindObject("floor");
    Object* trigger = Still("trigger", {0, 3}, 0.5f);
    CircleOf(trigger)->SetIsTrigger(true);
    Object* solid = Still("solid", {0, 1}, 0.5f);

    const RaycastHit hit = world.Raycast({0, 5}, {0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object, solid);
    EXPECT_EQ(hit.collider, CircleOf(solid));
    EXPECT_EQ(hit.rigidbody, Body(solid));
    // The solid circle's top is at 1 + 0.5 = 1.5, so a ray from y = 5 travels 3.5 of its 20 units.
    // The trigger's top at y = 3.5 lies in the way and must not count.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.fraction, 3.5f / 20, 1e-5f);

    EXPECT_EQ(world.Raycast({0, 5}, {0, -1}, 20, true).object, trigger);
    EXPECT_EQ(Objects(world.RaycastAll({0, 5}, {0, -1}, 20)), (std::vector<Object*>{solid, floor}));
    EXPECT_EQ(Objects(world.RaycastAll({0, 5}, {0, -1}, 20, true)), (std::vector<Object*>{trigger, solid, floor}));
    // The ray ends at y = 2: it has crossed the trigger, but the solid circle's top is at 1.5.
    EXPECT_FALSE(world.Raycast({0, 5}, {0, -1}, 3));   // too short to reach the solid circle
    EXPECT_EQ(world.Raycast({0, 5}, {0, -1}).object, solid);   // no limit
}

TEST_F(QueryTest, RaycastSeesNeitherHiddenNorDisabledColliders) {
    Object* hidden = Still("hidden", {0, 3}, 0.5f);
    Object* disabled = Still("disabled", {0, 2}, 0.5f);
    Object* seen = Still("seen", {0, 1}, 0.5f);
    Step();
    // No step runs between these switches and the ray cast, so the query itself must notice them,
    // here and when both are switched back on.
    hidden->SetActive(false);
    CircleOf(disabled)->SetEnabled(false);
    EXPECT_EQ(Objects(world.RaycastAll({0, 5}, {0, -1}, 20)), (std::vector<Object*>{seen}));
    hidden->SetActive(true);
    CircleOf(disabled)->SetEnabled(true);
    EXPECT_EQ(Objects(world.RaycastAll({0, 5}, {0, -1}, 20)), (std::vector<Object*>{hidden, disabled, seen}));
}

TEST_F(QueryTest, RayStartingInsideAColliderHitsItFirst) {
    Object* around = Still("around", {0, 5}, 1);
    Object* below = Still("below", {0, 1}, 0.5f);
    const auto hits = world.RaycastAll({0, 5}, {0, -1}, 20);
    ASSERT_EQ(Objects(hits), (std::vector<Object*>{around, below}));
    // Box2D's own circle ray cast reports nothing for a ray that starts inside, so this hit
    // depends on the world's handling: fraction 0, at the ray's start.
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].point, (Vec2{0, 5}));
}

TEST_F(QueryTest, ZeroDirectionPicksWhatLiesUnderThePoint) {
    Object* piece = Still("piece", {1, 1}, 0.5f);
    // The point is (0.2, 0.1) from the centre, about 0.22 away and so within the radius of 0.5.
    EXPECT_EQ(world.Raycast({1.2f, 1.1f}, {0, 0}).object, piece);
    EXPECT_FALSE(world.Raycast({3, 3}, {0, 0}));
    // 0.3 left of the centre is inside the circle; 0.6 left, on the next line, is outside.
    EXPECT_EQ(world.OverlapPoint({0.7f, 1}), CircleOf(piece));
    EXPECT_EQ(world.OverlapPoint({0.4f, 1}), nullptr);
}

TEST_F(QueryTest, OverlapCircleAllFindsExactlyTheOverlappingEnabledColliders) {
    // The query: centre (0, 0), radius 1.
    Object* inside = Still("inside", {0.5f, 0}, 0.2f);
    Object* outside = Still("outside", {1.5f, 0}, 0.4f);   // 0.1 short
    // Its centre is outside the query circle, but its left edge is at 1.3 - 0.4 = 0.9, so it
    // overlaps.
    Object* overlapping = Still("overlapping", {1.3f, 0}, 0.4f);
    Object* disabled = Still("disabled", {0, 0.5f}, 0.2f);
    Object* trigger = Still("trigger", {-0.5f, 0}, 0.2f);
    Object* hidden = Still("hidden", {0, -0.5f}, 0.2f);
    Object* wall = Box("wall", {-1.4f, 0}, {1, 1});        // reaches x = -0.9
    // These three lie wholly inside the query circle, so only their state can keep them out of the
    // result.
    CircleOf(disabled)->SetEnabled(false);
    CircleOf(trigger)->SetIsTrigger(true);
    hidden->SetActive(false);
    (void)outside;

    auto objects = [](const std::vector<Collider2D*>& found) {
        std::vector<Object*> out;
        for (Collider2D* c : found) out.push_back(c->gameObject());
        return out;
    };
    EXPECT_EQ(objects(world.OverlapCircleAll({0, 0}, 1)), (std::vector<Object*>{inside, overlapping, wall}));
    EXPECT_EQ(objects(world.OverlapCircleAll({0, 0}, 1, true)),
              (std::vector<Object*>{inside, overlapping, trigger, wall}));
}

TEST_F(QueryTest, QueryRightAfterShowingAndMovingSeesTheNewState) {
    // A merge: two pieces hidden, a pooled one shown and placed, then the blast query at once.
    Object* a = Still("a", {0, 0}, 0.5f);
    Object* b = Still("b", {0.9f, 0}, 0.5f);
    Object* pooled = board.scene->CreateObject("pooled", false);
    pooled->AddComponent<Rigidbody2D>();
    pooled->AddComponent<CircleCollider2D>()->SetRadius(0.6f);
    Step();
    a->SetActive(false);
    b->SetActive(false);
    pooled->SetActive(true);
    pooled->SetPosition({0.45f, 0, 0});
    // The circle also covers the places of a and b, so a query working from the state of the last
    // step would return them too.
    const auto found = world.OverlapCircleAll({0.45f, 0}, 1.5f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), pooled);
    // Pushed away from a point to its left, with a mass of 100: 100 / 100 = 1 unit per second.
    Body(pooled)->SetMass(100);
    // The velocity is read with no step in between, so both the new mass and the impulse must take
    // effect at once.
    Body(pooled)->AddForce({100, 0}, ForceMode2D::Impulse);
    EXPECT_NEAR(Body(pooled)->velocity().x, 1, 1e-5f);
}

} // namespace
} // namespace mb::physics::test
