// The time keys and the automatic player. The player's search casts 85 rays straight down from
// the held piece's height, left to right; the rays leave triggers out, so the held piece (a
// kinematic trigger while it hangs) never answers its own ray and the next piece (collider off)
// is not seen either: only pieces in play, the floor and the walls are.
#include "Script/Game/CS_AutoPlay.h"

#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_PlayController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/settings/Settings.h"

#include <cmath>

using namespace mb;
using namespace mb::engine;

namespace {

// The drag's clamp without its kinematic test and tutorial hint: x inside the box for the
// piece's radius (the lower bound first), y at the spawn height, z 0; the guide line follows.
void ClampIntoBox(CS_PlayController& pc, CS_Bubble& held) {
    const float r = held.Radius();
    float x = held.gameObject()->position().x;
    if (x < r - CS_PlayController::kBoxHalfWidth) {
        x = r - CS_PlayController::kBoxHalfWidth;
    } else if (x > CS_PlayController::kBoxHalfWidth - r) {
        x = CS_PlayController::kBoxHalfWidth - r;
    }
    held.gameObject()->SetPosition({x, pc.gameObject()->position().y, 0});
    if (pc.go_GuideLine) pc.go_GuideLine->SetPosition(held.gameObject()->position());
}

} // namespace

bool CS_AutoPlay::IsDevelopmentMachine() {
    return Application::platform() == RuntimePlatform::WindowsEditor &&
           settings::Settings::Current().GetBool(kSettingPath, false);
}

void CS_AutoPlay::Start() {
    if (!IsDevelopmentMachine()) gameObject()->SetActive(false);
}

void CS_AutoPlay::Update() {
    if (Input::GetKeyDown(Key::Up)) Time::SetTimeScale(Time::timeScale() + 10);
    if (Input::GetKeyDown(Key::Right)) Time::SetTimeScale(Time::timeScale() + 1);
    if (Input::GetKeyDown(Key::Down)) Time::SetTimeScale(0);
    if (Input::GetKeyDown(Key::Left)) Time::SetTimeScale(0.1f);
    if (Input::GetKeyDown(Key::A)) {
        autoPlay = !autoPlay;
        if (autoPlay) {
            // One player at a time: one switched off and on again within its 1 s wait would
            // otherwise still be waiting, and two would drop.
            StopSequence("CRT_AutoPlay");
            StartSequence("CRT_AutoPlay", CRT_AutoPlay());
        }
    }
}

Sequence CS_AutoPlay::CRT_AutoPlay() {
    co_await WaitForSeconds{1};
    while (autoPlay) {
        CS_PlayController* pc = CS_PlayController::PlayController.get();
        if (!pc) co_return;
        if (pc->CurrentBubble && pc->b_GameOn) {
            log::Info("autoPlay DropPosition Check");
            FindDropPosition(*pc);
            pc->DropBubble();
        }
        co_await WaitForSeconds{1};
    }
}

void CS_AutoPlay::FindDropPosition(CS_PlayController& pc) {
    CS_Bubble* held = pc.CurrentBubble;
    physics::PhysicsWorld* world = physics::PhysicsWorld::Current();
    if (!held || !world) return;

    const float y0 = held->gameObject()->position().y;
    float bestDepth = 0;
    float bestX = 0;
    for (float x = kFirstRayX; x <= kLastRayX; x += kRayStep) {
        const physics::RaycastHit hit = world->Raycast({x, y0}, {0, -1}, kRayLength, false);
        if (!hit) continue;
        const CS_Bubble* piece = hit.object ? hit.object->GetComponent<CS_Bubble>() : nullptr;
        if (piece && piece->myNumber == held->myNumber) {
            held->gameObject()->SetPosition(hit.object->position());
            ClampIntoBox(pc, *held);
            log::Info("Same Bubble Found");
            return;
        }
        const float depth = std::fabs(y0 - hit.point.y);
        if (depth > bestDepth) {
            bestDepth = depth;
            bestX = hit.point.x;
        }
    }
    held->gameObject()->SetPosition({bestX, 0, 0});
    ClampIntoBox(pc, *held);
}
