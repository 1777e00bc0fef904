// The driver's view of the board: every shown piece with its level, place, velocity, body and
// flags, the held and the next piece, the score, whether the game is on, the game-over stage,
// the deal and drop times, and a log of the merges since the last state. Commands put a piece
// into play anywhere on the board ("place") and set the two tuning values ("tuning").
#include "app/App.h"
#include "app/HeadlessDriver.h"

#include "Script/CS_FirebaseController.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <memory>
#include <optional>

using nlohmann::json;
using mb::physics::RigidbodyType2D;

namespace {

struct GameplayLog {
    json merges = json::array();
    std::optional<mb::GameTime> lastDealAt;   // the physics step that last dealt a held piece
    const CS_Bubble* heldBefore = nullptr;
};

int IndexOf(const CS_PlayController& pc, const CS_Bubble* b) {
    if (!b) return -1;
    auto it = std::find(pc.pool_Bubble.begin(), pc.pool_Bubble.end(), b);
    return it == pc.pool_Bubble.end() ? -1 : static_cast<int>(it - pc.pool_Bubble.begin());
}

json IndexOrNull(const CS_PlayController& pc, const CS_Bubble* b) {
    const int i = IndexOf(pc, b);
    return i < 0 ? json(nullptr) : json(i);
}

const char* BodyTypeName(const mb::physics::Rigidbody2D* rb) {
    if (!rb) return "none";
    switch (rb->bodyType()) {
    case RigidbodyType2D::Dynamic: return "dynamic";
    case RigidbodyType2D::Kinematic: return "kinematic";
    case RigidbodyType2D::Static: return "static";
    }
    return "?";
}

const char* FaceName(int face) {
    switch (face) {
    case 0: return "default";
    case 1: return "shocked";
    case 2: return "merged";
    }
    return "none";
}

json Piece(const CS_PlayController& pc, const CS_Bubble& b) {
    const mb::Vec3 p = b.gameObject()->position();
    const mb::Vec2 v = b.rb ? b.rb->velocity() : mb::Vec2{};
    const bool inPlay = std::find(pc.list_Active_Bubbles.begin(), pc.list_Active_Bubbles.end(), &b) != pc.list_Active_Bubbles.end();
    return {{"index", IndexOf(pc, &b)},
            {"level", b.myNumber},
            {"active", b.gameObject()->activeSelf()},
            {"inPlay", inPlay},
            {"x", p.x},
            {"y", p.y},
            {"z", p.z},
            {"vx", v.x},
            {"vy", v.y},
            {"spin", b.rb ? b.rb->angularVelocity() : 0.0f},
            {"scale", b.gameObject()->transform().localScale.x},
            {"radius", b.Radius()},
            {"bodyType", BodyTypeName(b.rb)},
            {"trigger", b.col && b.col->isTrigger()},
            {"colliderEnabled", b.col && b.col->enabled()},
            {"firstContact", b.isNeverCrashedAnything},
            {"mergeMaterial", b.isMergeMaterial},
            {"face", FaceName(b.FaceShown())},
            {"sortingOrder", b.sr_Main ? b.sr_Main->sortingOrder : 0}};
}

// The merge's result may reuse the entry of either piece it read, so the level comes from the note.
json PieceShort(const CS_PlayController& pc, const CS_Bubble* b, int level, mb::Vec3 p, mb::Vec2 v) {
    return {{"index", IndexOf(pc, b)}, {"level", level}, {"x", p.x}, {"y", p.y}, {"vx", v.x}, {"vy", v.y}};
}

void AddGameplayState(GameplayLog& log, json& state) {
    state["merges"] = log.merges;
    log.merges = json::array();
    const CS_PlayController* pc = CS_PlayController::PlayController.get();
    if (!pc) {
        state["gameplay"] = nullptr;
        return;
    }
    json pieces = json::array();
    for (const CS_Bubble* b : pc->pool_Bubble)
        if (b->gameObject()->activeSelf()) pieces.push_back(Piece(*pc, *b));
    state["pieces"] = pieces;
    state["held"] = IndexOrNull(*pc, pc->CurrentBubble);
    state["next"] = IndexOrNull(*pc, pc->nextBubble);
    state["Score"] = pc->Score;
    state["gameOn"] = pc->b_GameOn;
    state["gameOverStage"] = pc->gameOverStage;
    state["deadBubble"] = IndexOrNull(*pc, pc->DeadBubble);
    state["lastDropedTime"] = pc->lastDropedTime.Seconds();
    state["lastDealAt"] = log.lastDealAt ? json(log.lastDealAt->Seconds()) : json(nullptr);
    state["currentBubbleIndex"] = pc->currentBubbleIndex;
    state["countAfterBubble7"] = pc->countAfterBubble7;
    state["levels"] = pc->LevelCount();
    state["gameplay"] = {{"spawnY", pc->gameObject()->position().y},
                         {"dangerLineY", pc->trs_GameOverLine ? pc->trs_GameOverLine->position().y : 0.0f},
                         {"guideLine", pc->go_GuideLine && pc->go_GuideLine->activeSelf()},
                         {"tutorial", pc->go_Tutorial && pc->go_Tutorial->activeSelf()},
                         {"nextImage", pc->image_NextBubble && pc->image_NextBubble->gameObject()->activeSelf()}};
}

// Far enough for a test to park pieces well outside the box, near enough for the physics.
constexpr double kMaxPlace = 10000;
constexpr double kMaxSpeed = 1000;

float Optional(const json& r, const char* name, double limit) {
    return r.contains(name) ? static_cast<float>(driver::Number(r, name, -limit, limit)) : 0.0f;
}

json Place(const json& r) {
    CS_PlayController* pc = CS_PlayController::PlayController.get();
    if (!pc) throw DriverError("no game scene");
    const int level = r.contains("level") ? driver::Whole(r, "level", 0, pc->LevelCount() - 1) : 0;
    const mb::Vec3 at{Optional(r, "x", kMaxPlace), Optional(r, "y", kMaxPlace), 0};
    const mb::Vec2 velocity{Optional(r, "vx", kMaxSpeed), Optional(r, "vy", kMaxSpeed)};
    const bool firstContact = r.contains("firstContact") && driver::Boolean(r, "firstContact");
    const int index = pc->GetNextBubblePoolIndex();
    if (index < 0) throw DriverError("every pool entry is in use");
    CS_Bubble* b = pc->pool_Bubble[static_cast<size_t>(index)];
    b->gameObject()->SetActive(true);
    b->gameObject()->SetRotation(0);
    b->gameObject()->transform().localScale = {1, 1, 1};
    b->gameObject()->SetPosition(at);
    b->myNumber = level;
    b->Refresh();
    if (b->rb) {
        b->rb->SetBodyType(RigidbodyType2D::Dynamic);
        b->rb->SetVelocity(velocity);
        b->rb->SetAngularVelocity(0);
    }
    if (b->col) {
        b->col->SetIsTrigger(false);
        b->col->SetEnabled(true);
    }
    b->isNeverCrashedAnything = firstContact;
    b->isMergeMaterial = false;
    pc->list_Active_Bubbles.push_back(b);
    return {{"index", index}};
}

double TuningNumber(const json& r, const char* name) {
    if (!r[name].is_number()) throw DriverError(std::string("\"") + name + "\" must be a number");
    return r[name].get<double>();
}

// Either value or both; a refused one changes neither, and the controller logs why.
json Tuning(const json& r) {
    using FC = CS_FirebaseController;
    FC* fc = FC::FirebaseController.get();
    if (!fc) throw DriverError("no backend manager");
    const bool hasSize = r.contains("bubble_Size_Percent"), hasInterval = r.contains("bubble_7_Interval");
    const double size = hasSize ? TuningNumber(r, "bubble_Size_Percent") : 0;
    const double interval = hasInterval ? TuningNumber(r, "bubble_7_Interval") : 0;
    const float oldSize = fc->bubble_Size_Percent;
    if (hasSize && !fc->SetBubbleSizePercent(size, "the driver")) {
        throw DriverError("bubble_Size_Percent must be a percent from " +
                          std::to_string(static_cast<int>(FC::kMinSizePercent)) + " to " +
                          std::to_string(static_cast<int>(FC::kMaxSizePercent)) + "; nothing changed");
    }
    if (hasInterval && !fc->SetBubble7Interval(interval, "the driver")) {
        fc->SetBubbleSizePercent(oldSize, "the driver");   // the last good size, taken back
        throw DriverError("bubble_7_Interval must be a whole number from 0 to " +
                          std::to_string(static_cast<int>(FC::kMaxInterval)) + "; nothing changed");
    }
    return {{"bubble_Size_Percent", fc->bubble_Size_Percent}, {"bubble_7_Interval", fc->bubble_7_Interval}};
}

} // namespace

void AddGameplayDriver(HeadlessDriver& driver) {
    auto log = std::make_shared<GameplayLog>();
    CS_PlayController::mergeObserver = [log](const MergeNote& m) {
        const CS_PlayController* pc = CS_PlayController::PlayController.get();
        if (!pc) return;
        const mb::Vec3 pC = m.C->gameObject()->position();
        const mb::Vec2 vC = m.C->rb ? m.C->rb->velocity() : mb::Vec2{};
        log->merges.push_back({{"a", PieceShort(*pc, m.A, m.levelA, m.pA, m.vA)},
                               {"b", PieceShort(*pc, m.B, m.levelB, m.pB, m.vB)},
                               {"result", PieceShort(*pc, m.C, m.C->myNumber, pC, vC)},
                               {"scoreAdded", m.scoreAdded}});
    };
    // Runs after every physics step's per-step callbacks, so a new held piece is seen in the step that dealt it.
    mb::engine::FrameHooks hooks;
    hooks.stepPhysics = [log](double) {
        const CS_PlayController* pc = CS_PlayController::PlayController.get();
        const CS_Bubble* held = pc ? pc->CurrentBubble : nullptr;
        if (held && held != log->heldBefore) log->lastDealAt = mb::engine::Time::time();
        log->heldBefore = held;
    };
    driver.app().engine().AddHooks(std::move(hooks));
    driver.AddStateSection([log](json& state) { AddGameplayState(*log, state); });
    driver.AddCommand("place", Place);
    driver.AddCommand("tuning", Tuning);
}
