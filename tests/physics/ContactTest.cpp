// Begin-contacts: one to each side after the step, naming the other; none for triggers; the
// batch's order; and sides hidden or switched off by an earlier delivery of the same batch.
#include "tests/physics/PhysicsFixture.h"

namespace mb::physics::test {
namespace {

class ContactTest : public PhysicsTest {
protected:
    ContactTest() { world.SetGravity({0, 0}); }
};

TEST_F(ContactTest, TouchingCirclesDeliverOneBeginContactToEachSideAfterTheStep) {
    Object* a = Circle("a", {0, 0}, 0.5f);
    Object* b = Circle("b", {0.9f, 0}, 0.5f);
    Body(b)->SetVelocity({-1, 0});
    Step();
    const auto& ea = Recorder(a)->entries;
    const auto& eb = Recorder(b)->entries;
    ASSERT_EQ(ea.size(), 1u);
    ASSERT_EQ(eb.size(), 1u);
    EXPECT_FALSE(ea[0].worldLocked);
    EXPECT_FALSE(eb[0].worldLocked);
    EXPECT_EQ(ea[0].collision.other, b);
    EXPECT_EQ(ea[0].collision.otherCollider, CircleOf(b));
    EXPECT_EQ(ea[0].collision.otherBody, Body(b));
    EXPECT_EQ(eb[0].collision.other, a);
    EXPECT_EQ(eb[0].collision.otherCollider, CircleOf(a));
    EXPECT_EQ(eb[0].collision.otherBody, Body(a));
    // Between the centres; velocities as they met, each side seeing the other's minus its own.
    EXPECT_GT(ea[0].collision.point.x, 0.35f);
    EXPECT_LT(ea[0].collision.point.x, 0.55f);
    EXPECT_EQ(ea[0].collision.point, eb[0].collision.point);
    EXPECT_EQ(ea[0].collision.relativeVelocity, (Vec2{-1, 0}));
    EXPECT_EQ(eb[0].collision.relativeVelocity, (Vec2{1, 0}));
    // Still touching: no further begin-contacts.
    Body(a)->SetVelocity({1, 0});
    Body(b)->SetVelocity({-1, 0});
    Step(10);
    EXPECT_EQ(ea.size(), 1u);
    EXPECT_EQ(eb.size(), 1u);
}

TEST_F(ContactTest, LandingOnTheFloorNamesAStaticColliderWithoutBody) {
    world.SetGravity({0, -10});
    board.PlayBox();
    Object* piece = Circle("piece", {0, 2}, 0.5f);
    Step(100);
    Object* floor = board.scene->FindObject("floor");
    ASSERT_EQ(Recorder(piece)->entries.size(), 1u);
    EXPECT_EQ(Recorder(piece)->entries[0].collision.other, floor);
    EXPECT_EQ(Recorder(piece)->entries[0].collision.otherBody, nullptr);
    ASSERT_EQ(Recorder(floor)->entries.size(), 1u);
    EXPECT_EQ(Recorder(floor)->entries[0].collision.other, piece);
    EXPECT_EQ(Recorder(floor)->entries[0].collision.otherBody, Body(piece));
}

TEST_F(ContactTest, TriggersReportNoContactsAndTouchNothing) {
    struct Case {
        const char* name;
        bool aTrigger, bTrigger;
    };
    float y = 0;
    for (const Case& c : {Case{"first", true, false}, Case{"second", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        Object* a = Circle(std::string("a ") + c.name, {0, y}, 0.5f);
        Object* b = Circle(std::string("b ") + c.name, {2, y}, 0.5f);
        y += 3;
        CircleOf(a)->SetIsTrigger(c.aTrigger);
        CircleOf(b)->SetIsTrigger(c.bTrigger);
        Body(b)->SetVelocity({-2, 0});
        Step(100);   // b passes right through a
        EXPECT_TRUE(Recorder(a)->entries.empty());
        EXPECT_TRUE(Recorder(b)->entries.empty());
        EXPECT_LT(At(b).x, -1.0f);
    }
}

TEST_F(ContactTest, TriggerTurnedSolidWhileOverlappingReportsTheContact) {
    // A held piece is a trigger; dropped where it overlaps a piece, it must still touch it.
    Object* held = Circle("held", {0, 0}, 0.5f, RigidbodyType2D::Kinematic);
    CircleOf(held)->SetIsTrigger(true);
    Object* other = Circle("other", {0.8f, 0}, 0.5f);
    Step(3);
    ASSERT_TRUE(Recorder(other)->entries.empty());
    Body(held)->SetIsKinematic(false);
    CircleOf(held)->SetIsTrigger(false);
    Step();
    ASSERT_EQ(Recorder(other)->entries.size(), 1u);
    EXPECT_EQ(Recorder(other)->entries[0].collision.other, held);
    EXPECT_EQ(Recorder(held)->entries.size(), 1u);
}

TEST_F(ContactTest, BatchIsDeliveredInCreationOrderBothSidesInTurn) {
    std::vector<std::string> journal;
    std::vector<Object*> pieces;
    // Pairs made far apart, the later pair first in space so Box2D's own order is no help.
    const Vec2 places[] = {{20, 0}, {20.9f, 0}, {-20, 0}, {-19.1f, 0}, {0, 20}, {0, 20.9f}};
    for (int i = 0; i < 6; ++i) {
        Object* o = Circle("p" + std::to_string(i), places[i], 0.5f);
        Recorder(o)->onContact = [&journal](ContactRecorder& self, const engine::Collision& c) {
            journal.push_back(self.gameObject()->name() + "<" + c.other->name());
        };
        pieces.push_back(o);
    }
    Step();
    const std::vector<std::string> expected = {"p0<p1", "p1<p0", "p2<p3", "p3<p2", "p4<p5", "p5<p4"};
    EXPECT_EQ(journal, expected);
}

TEST_F(ContactTest, SideSwitchedOffByAnEarlierDeliveryGetsNoLaterOne) {
    struct Case {
        const char* name;
        std::function<void(Object*)> switchOff;
    };
    const Case cases[] = {
        {"collider disabled", [](Object* o) { CircleOf(o)->SetEnabled(false); }},
        {"object hidden", [](Object* o) { o->SetActive(false); }},
    };
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a touches b, b touches c, all beginning in one step; b's first contact removes it.
        Object* a = Circle("a", {0, y}, 0.5f);
        Object* b = Circle("b", {0.9f, y}, 0.5f);
        Object* d = Circle("c", {1.8f, y}, 0.5f);
        y += 3;
        Recorder(b)->onContact = [&](ContactRecorder&, const engine::Collision&) { c.switchOff(b); };
        Step();
        EXPECT_EQ(Recorder(a)->entries.size(), 1u);
        EXPECT_EQ(Recorder(b)->entries.size(), 1u);
        ASSERT_EQ(Recorder(d)->entries.size(), 1u);
        EXPECT_EQ(Recorder(d)->entries[0].collision.other, b);   // the other side still hears of it
        EXPECT_TRUE(world.OverlapCircleAll(At(b), 0.1f).empty());
    }
}

TEST_F(ContactTest, UnloadingTheSceneDuringDeliveryEndsTheBatchSafely) {
    // The objects are freed at the end of the frame, so deliveries are counted out here.
    std::vector<std::string> journal;
    const Vec2 places[] = {{0, 0}, {0.9f, 0}, {5, 0}, {5.9f, 0}};
    for (int i = 0; i < 4; ++i) {
        Object* o = Circle("p" + std::to_string(i), places[i], 0.5f);
        Recorder(o)->onContact = [&journal, i](ContactRecorder& self, const engine::Collision&) {
            journal.push_back(self.gameObject()->name());
            if (i == 0) engine::SceneManager::UnloadScene("Physics");
        };
    }
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"p0"}));
    EXPECT_EQ(world.box2d().GetBodyCount(), 0);
}

} // namespace
} // namespace mb::physics::test
