// The write-back of bodies that sit under parents: each object must get, to the bit, the local
// transform the engine's own SetPosition and SetRotation give for its body's pose, whatever the
// parent's place, turn and scale, and however many siblings are written back in one pass.
#include "tests/physics/PhysicsFixture.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mb::physics::test {
namespace {

using WriteBackTest = PhysicsTest;

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

b2Body* Box2DBodyOf(PhysicsWorld& world, Object* o) {
    const Rigidbody2D* rb = Body(o);
    for (b2Body* b = world.box2d().GetBodyList(); b; b = b->GetNext())
        if (b->GetUserData().pointer == reinterpret_cast<uintptr_t>(rb)) return b;
    return nullptr;
}

/// Places a bare sibling of `piece` at its body's pose through the engine, and compares.
void ExpectPlacedAsTheEngineWould(PhysicsWorld& world, Object* piece, float z) {
    SCOPED_TRACE(piece->name());
    const b2Body* body = Box2DBodyOf(world, piece);
    ASSERT_NE(body, nullptr);
    Object* scratch = piece->parent()->CreateChild("scratch");
    scratch->SetPosition({body->GetPosition().x, body->GetPosition().y, z});
    scratch->SetRotation(body->GetAngle() * 57.29577951308232f);
    const engine::Transform& mine = std::as_const(*piece).transform();
    const engine::Transform& theirs = std::as_const(*scratch).transform();
    EXPECT_EQ(Bits(mine.localPosition.x), Bits(theirs.localPosition.x));
    EXPECT_EQ(Bits(mine.localPosition.y), Bits(theirs.localPosition.y));
    EXPECT_EQ(Bits(mine.localPosition.z), Bits(theirs.localPosition.z));
    EXPECT_EQ(Bits(mine.localRotation), Bits(theirs.localRotation));
    scratch->SetActive(false);
}

TEST_F(WriteBackTest, ChildrenGetTheEnginesOwnLocalTransformUnderAnyParent) {
    board.PlayBox();
    struct Case {
        const char* name;
        Vec3 at;
        float turn;
        Vec3 scale;
    };
    const Case cases[] = {
        {"plain", {0, 0, 0}, 0, {1, 1, 1}},
        {"moved", {0.37f, -1.3f, 2.5f}, 0, {1, 1, 1}},
        {"turned", {-0.2f, 0.4f, 0}, 37.3f, {1, 1, 1}},
        {"turned back, scaled", {0.1f, 0.2f, 0}, -90, {0.7f, 1.3f, 1}},
        {"mirrored", {0, 0.5f, 0}, 181.5f, {-1, 0.9f, 1}},
        {"flat", {0, 0, 0}, 12, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* root = board.scene->CreateObject(std::string("root ") + c.name);
        Object* mid = root->CreateChild("mid");   // two levels: the pose comes from both
        mid->transform().localPosition = c.at;
        mid->transform().localRotation = c.turn;
        mid->transform().localScale = c.scale;
        root->SetRotation(3);
        std::vector<Object*> pieces;
        for (int i = 0; i < 4; ++i) {
            Object* p = mid->CreateChild("piece " + std::to_string(i));
            p->SetPosition({-3.0f + 2.0f * static_cast<float>(i), 4.0f + 0.3f * static_cast<float>(i), 0.25f});
            auto* rb = p->AddComponent<Rigidbody2D>();
            rb->SetAngularVelocity(40.0f * static_cast<float>(i + 1));
            p->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
            pieces.push_back(p);
        }
        for (int s = 0; s < 40; ++s) {
            std::vector<float> z;
            for (Object* p : pieces) z.push_back(p->position().z);
            Step();
            for (size_t i = 0; i < pieces.size(); ++i) ExpectPlacedAsTheEngineWould(world, pieces[i], z[i]);
            for (Object* p : pieces) {
                // Drawn at the step's own place at the end of the step: the pose remembered is
                // the object's to the bit, or the world would take it for a move by code.
                Vec3 drawn;
                float turn = 0;
                EXPECT_TRUE(world.DrawPoseAt(*p, 1.0, drawn, turn));
                EXPECT_EQ(drawn, p->position());
                EXPECT_EQ(turn, p->rotation());
            }
            if (HasFailure()) {
                ADD_FAILURE() << "at step " << s;
                return;
            }
        }
        root->SetActive(false);
    }
}

TEST_F(WriteBackTest, ASiblingWrittenAfterItsMovingParentBodyUsesTheParentsNewPlace) {
    // A drifting, turning body with bodies under it, made so that one child is written back
    // before the parent and one after it in the same pass.
    Object* carrier = board.scene->CreateObject("carrier");
    carrier->SetPosition({0, 2, 0});
    Object* first = carrier->CreateChild("first");
    first->transform().localPosition = {1, 0, 0};
    first->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    first->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
    auto* carried = carrier->AddComponent<Rigidbody2D>();
    carried->SetGravityScale(0);
    carried->SetVelocity({0.5f, 0.25f});
    carried->SetAngularVelocity(30);
    carrier->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    Object* second = carrier->CreateChild("second");
    second->transform().localPosition = {-1, 0, 0};
    second->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    second->AddComponent<CircleCollider2D>()->SetRadius(0.2f);
    Step();
    for (int s = 0; s < 20; ++s) {
        const float z = second->position().z;
        Step();
        ExpectPlacedAsTheEngineWould(world, second, z);
        ASSERT_FALSE(HasFailure()) << "at step " << s;
    }
}

} // namespace
} // namespace mb::physics::test
