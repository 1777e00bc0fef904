// The bomb item's pages, the per-frame pick and highlight pulse, and the explosion.
#include "Script/UI/InGame/CS_UI_UseItem.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_FirebaseController.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_Eff_MergeBubble.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/UI/InGame/CS_UI_BombCountNum.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/sdk/Attribution.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace mb;
using mb::engine::Time;

// Set in Start; empty until then, so code reaching the item pages through it has to test it first.
mb::engine::Ref<CS_UI_UseItem> CS_UI_UseItem::instance;

namespace {

// An empty reference is skipped, so the page methods can switch their whole set of panels without
// testing each one.
void SetActive(const engine::Ref<engine::Object>& o, bool active) {
    if (o) o->SetActive(active);
}

// An empty reference counts as hidden.
bool Shown(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }

// Compares addresses only and never reads through `b`, so a null or outdated pointer just gives
// false.
bool InPlay(const CS_PlayController& pc, const CS_Bubble* b) {
    return std::find(pc.list_Active_Bubbles.begin(), pc.list_Active_Bubbles.end(), b) != pc.list_Active_Bubbles.end();
}

// Gives the renderer `material` unless it already shares it; its own copy then starts afresh.
void UseMaterial(render::SpriteRenderer& sr, const std::shared_ptr<render::Material>& material) {
    // The test matters to PulsePick, which comes here for each piece on every frame: setting the
    // same material again would throw away the renderer's copy and the blend written to it.
    if (material && sr.sharedMaterial() != material.get()) sr.SetSharedMaterial(material);
}

} // namespace

// ---- the animator ---------------------------------------------------------------------------

float UseItemAnimator::ScaleAt(double t) const {
    // Half a sine wave: 1 at t = 0, 1.25 at t = 0.5 and back to 1 at t = 1, so the button ends at
    // its normal size without a jump.
    return 1 + 0.25f * static_cast<float>(std::sin(std::numbers::pi * t));
}

// ---- start and the per-frame work -----------------------------------------------------------

CS_PlayController* CS_UI_UseItem::Controller() { return CS_PlayController::PlayController.get(); }

void CS_UI_UseItem::Start() {
    instance = this;
    mainCamera = render::Camera::main();
    SetActive(go_Panel_Item, false);
    SetActive(go_Panel_SelectBlock, false);
    SetActive(go_Panel_UseItem, false);
    SetActive(go_Panel_Bg_Gradient, false);
    SetActive(go_Panel_Bg_Flat, false);
    SetActive(go_AddMark, false);
    // Each start of the scene begins with no bomb in hand and the video bomb not yet taken.
    if (CS_PlayController* pc = Controller()) {
        pc->Bomb = 0;
        pc->bomb_Added = false;
    }
}

bool CS_UI_UseItem::PageOpen() const {
    return Shown(go_Panel_Item) || Shown(go_Panel_SelectBlock) || Shown(go_Panel_UseItem);
}

bool CS_UI_UseItem::UsePageShown() const { return Shown(go_Panel_UseItem); }

void CS_UI_UseItem::Update() {
    // PulsePick uses the controller without testing it again, so this check has to stay ahead of
    // it.
    if (!Controller()) return;
    // Merges tell us when the selected piece leaves play; anything else that hides it lands here.
    if (selected_Bubble && !selected_Bubble->gameObject()->activeSelf()) OnBubbleLeftPlay(selected_Bubble);
    // Runs before the pulses: a press that moves from the pick page to the use page already gets
    // the use page's pulse in this frame.
    Pick();
    if (Shown(go_Panel_SelectBlock)) {
        PulsePick();
        return;
    }
    PulseUse();
}

void CS_UI_UseItem::Pick() {
    // Presses count on the use page too, so the player can move the selection to another piece
    // before firing.
    if (!(Shown(go_Panel_SelectBlock) || Shown(go_Panel_UseItem)) || !engine::Input::pointerDown()) return;
    // Start may have run before a camera existed, so the lookup is tried again on a press.
    if (!mainCamera) mainCamera = render::Camera::main();
    physics::PhysicsWorld* world = physics::PhysicsWorld::Current();
    if (!mainCamera || !world) return;
    const Vec2 screen = engine::Input::pointerPosition();
    // A press on one of the pages' own controls belongs to that control, not to the piece under it.
    if (engine::Object* top = ui::EventSystem::Raycast(screen)) {
        // Only a Button swallows the press. Other elements under the pointer, such as a backdrop,
        // let it through to the pieces.
        if (dynamic_cast<ui::Button*>(ui::EventSystem::HandlerFor(top))) return;
    }
    const Vec3 at = mainCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The direction is zero, so the cast tests just the point under the pointer.
    const physics::RaycastHit hit = world->Raycast({at.x, at.y}, {0, 0});
    CS_Bubble* bubble = hit && hit.object ? hit.object->GetComponent<CS_Bubble>() : nullptr;
    if (bubble) SelectBubble(bubble);
}

void CS_UI_UseItem::PulsePick() {
    CS_PlayController* pc = Controller();
    const double t = Time::time().Seconds();
    // Swings between 0 and 0.5, passing 0.25 where the sine is 0; one full pulse takes 2π / 4,
    // about 1.57 seconds.
    const float blend = static_cast<float>((std::sin(4 * t) + 1) * 0.25);
    for (CS_Bubble* b : pc->list_Active_Bubbles) {
        // Level-10 pieces do not pulse because SelectBubble refuses them; the pulse marks what can
        // be chosen.
        if (!b || !b->sr_Main || b->myNumber == 10) continue;
        // The material comes before the blend, since a change of material starts a fresh copy and
        // would lose the value. Doing it each frame also covers pieces that joined the list after
        // the page opened.
        UseMaterial(*b->sr_Main, pc->MTLI_Bubble_Default);
        b->sr_Main->material().SetFloat(kHitEffectBlend, blend);
    }
}

void CS_UI_UseItem::PulseUse() {
    if (!Shown(go_Panel_UseItem) || !selected_Bubble || !selected_Bubble->sr_Main) return;
    const double t = Time::time().Seconds();
    // Twice as fast as the pick pulse and weaker, between 0 and 0.3. The material is left alone
    // here: SelectBubble has already given the piece its own.
    selected_Bubble->sr_Main->material().SetFloat(kHitEffectBlend, static_cast<float>((std::sin(8 * t) + 1) * 0.15));
}

// ---- the pages ------------------------------------------------------------------------------

void CS_UI_UseItem::ReleaseSelection(bool full) {
    CS_Bubble* b = selected_Bubble;
    // Cleared before the checks, so that every way out of this method leaves no selection.
    selected_Bubble = nullptr;
    if (!b || !b->sr_Main) return;
    b->sr_Main->color = Color::White();
    if (!full) return;
    if (CS_PlayController* pc = Controller()) UseMaterial(*b->sr_Main, pc->MTLI_Bubble_Default);
    b->ShowDefaultImage();
}

void CS_UI_UseItem::Open_ItemPage() {
    CS_PlayController* pc = Controller();
    if (!pc || pc->list_Active_Bubbles.empty()) return;   // nothing dropped yet in this game
    if (pc->gameOverStage != CS_PlayController::kPlaying) return;
    if (pc->Bomb >= 1) {
        Open_SelectBlock_AfterAds();
    } else {
        SetActive(go_Panel_Item, true);
        SetActive(go_Panel_SelectBlock, false);
        SetActive(go_Panel_UseItem, false);
        SetActive(go_Panel_Bg_Gradient, false);
        SetActive(go_Panel_Bg_Flat, true);
    }
    SetActive(pc->panel_Input, false);
    // The pick page's own method leaves panel_Main alone, so it is hidden here for both roads;
    // Close_ItemPage brings it back.
    SetActive(pc->panel_Main, false);
    ReleaseSelection(false);
}

void CS_UI_UseItem::Open_SelectBlock() {
    if (!CS_AdsController::AdsController) {
        log::Error("CS_UI_UseItem: no ads controller; the \"UseBomb\" placement cannot run");
        return;
    }
    // No page changes here. The pick page opens only when Open_SelectBlock_AfterAds is called.
    CS_AdsController::AdsController->ShowRewardAds("UseBomb");
}

void CS_UI_UseItem::Open_SelectBlock_AfterAds() {
    CS_PlayController* pc = Controller();
    if (!pc) return;
    // A reward that lands after the game ended keeps its bomb but opens nothing over the game-over screens.
    if (pc->gameOverStage != CS_PlayController::kPlaying) {
        log::Info("CS_UI_UseItem: the game is over; the pick page stays closed");
        return;
    }
    ReleaseSelection(false);
    SetActive(pc->panel_Input, false);
    SetActive(go_Panel_Item, false);
    SetActive(go_Panel_SelectBlock, true);
    SetActive(go_Panel_UseItem, false);
    SetActive(go_Panel_Bg_Gradient, true);
    SetActive(go_Panel_Bg_Flat, false);
}

void CS_UI_UseItem::SelectBubble(CS_Bubble* bubble_Selected) {
    CS_PlayController* pc = Controller();
    CS_Bubble* piece = bubble_Selected;
    if (!pc || !piece || pc->gameOverStage != CS_PlayController::kPlaying) return;
    if (piece == pc->CurrentBubble || piece == pc->nextBubble || piece->myNumber == 10) return;
    if (!InPlay(*pc, piece)) return;   // only a piece in the box can be chosen
    // A second press on the chosen piece changes nothing; a press on another first gives the old
    // one back its material and face.
    if (selected_Bubble) {
        if (selected_Bubble == piece) return;
        ReleaseSelection(true);
    }
    selected_Bubble = piece;
    piece->ShowShockedImage();
    SetActive(go_Panel_Item, false);
    SetActive(go_Panel_SelectBlock, false);
    SetActive(go_Panel_UseItem, true);
    for (CS_Bubble* b : pc->list_Active_Bubbles) {
        if (!b || !b->sr_Main) continue;
        if (b == piece) {
            // 0.5 is only the starting blend: when the choice came from Pick, PulseUse overwrites
            // it later in the same Update.
            if (b->sr_Main->sharedMaterial() != pc->MTLI_Bubble_Selected.get()) {
                UseMaterial(*b->sr_Main, pc->MTLI_Bubble_Selected);
                b->sr_Main->material().SetFloat(kHitEffectBlend, 0.5f);
            }
        } else {
            UseMaterial(*b->sr_Main, pc->MTLI_Bubble_Default);
            // PulsePick stops once its page is hidden, so without this the other pieces would stay
            // frozen at their last blend, up to 0.5.
            b->sr_Main->material().SetFloat(kHitEffectBlend, 0);
        }
    }
}

void CS_UI_UseItem::OnBubbleLeftPlay(CS_Bubble* bubble) {
    // Any piece may be reported here; one that is not selected changes nothing.
    if (!bubble || bubble != selected_Bubble) return;
    ReleaseSelection(true);
    // Only the two pages swap, as the gradient behind them is already on. With the use page
    // closed, the selection is dropped and no page opens.
    if (Shown(go_Panel_UseItem)) {
        SetActive(go_Panel_UseItem, false);
        SetActive(go_Panel_SelectBlock, true);
    }
}

void CS_UI_UseItem::ExplodeBubble() {
    CS_PlayController* pc = Controller();
    CS_Bubble* piece = selected_Bubble;
    if (!pc || !piece || pc->gameOverStage != CS_PlayController::kPlaying) return;
    // Checked before anything is touched, so a refused press leaves the piece, the selection and
    // the pages as they were.
    if (pc->Bomb < 1) {
        log::Warning("CS_UI_UseItem: no bomb in hand; nothing explodes");
        return;
    }
    // The selection is dropped when its piece leaves play, so a selected piece is always listed.
    auto listed = std::find(pc->list_Active_Bubbles.begin(), pc->list_Active_Bubbles.end(), piece);
    if (listed == pc->list_Active_Bubbles.end()) {
        OnBubbleLeftPlay(piece);
        return;
    }

    // Kept by value, because the burst and the blast below both need the place after the piece is
    // gone.
    const Vec3 p = piece->gameObject()->position();
    pc->list_Active_Bubbles.erase(listed);

    if (particle_BubbleExplode) {
        // The burst grows with the piece: a radius of 0.8 gives a uniform scale of 0.8.
        const float r = piece->Radius();
        particle_BubbleExplode->gameObject()->SetPosition(p);
        particle_BubbleExplode->gameObject()->transform().localScale = {r, r, r};
        particle_BubbleExplode->Play();
    }
    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->playSE(Sound_Explosion);

    // Back to the pool: the next Refresh gives the entry its default material again.
    if (piece->sr_Main) piece->sr_Main->color = Color::White();
    piece->gameObject()->SetActive(false);
    // Cleared directly and not through OnBubbleLeftPlay, which would go back to the pick page;
    // ReleaseSelection in Close_ItemPage then finds nothing to do.
    selected_Bubble = nullptr;

    if (physics::PhysicsWorld* world = physics::PhysicsWorld::Current()) {
        for (physics::Collider2D* c : world->OverlapCircleAll({p.x, p.y}, explosionRadius)) {
            physics::Rigidbody2D* body = c->attachedRigidbody();
            // A collider without a body cannot be pushed.
            if (!body) continue;
            const Vec2 at = body->position();
            const Vec2 d{at.x - p.x, at.y - p.y};
            const float len = d.Length();
            // Distance does not weaken the push: an offset of (1.5, 2) has length 2.5 and
            // direction (0.6, 0.8), so a force of 700 gives the impulse (420, 560). A body right
            // at the centre has no direction and gets none, which also avoids dividing by zero.
            body->AddForce(len > 1e-5f ? d / len * explosionForce : Vec2{0, 0}, physics::ForceMode2D::Impulse);
        }
    }

    // Lowered before the badges are redrawn and before the test for the last bomb, which both
    // follow from the new count.
    pc->Bomb = std::max(0, pc->Bomb - 1);
    RefreshAllBombCountNum();
    if (pc->Bomb <= 0) {
        // After the last bomb, the button goes away if the video bomb was already taken; otherwise
        // the add mark appears. Going from 2 bombs to 1 changes neither.
        if (pc->bomb_Added) {
            SetActive(pc->go_UseItemButton, false);
        } else {
            SetActive(go_AddMark, true);
        }
    }
    Close_ItemPage();
    SendExplosionEvents();
}

void CS_UI_UseItem::SendExplosionEvents() {
    const std::string name = "item_explosion";
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->EventLog_WithName(name);
    if (CS_AppsFlyerControeller::instance) CS_AppsFlyerControeller::instance->SendEventCheckIn(name, std::nullopt);
    sdk::Attribution airbridge("Airbridge", device::Device::Current().DataFolder());
    airbridge.SendEventWithAttributes("airbridge.spendCredits", {{"item_type", std::string("bomb")}});
    log::Info("Log : " + name);
}

void CS_UI_UseItem::Close_ItemPage() {
    CS_PlayController* pc = Controller();
    // Without a controller the pages still close; only the steps that need its panels and pieces
    // are left out.
    if (pc) SetActive(pc->panel_Input, true);
    SetActive(go_Panel_Item, false);
    SetActive(go_Panel_SelectBlock, false);
    SetActive(go_Panel_UseItem, false);
    SetActive(go_Panel_Bg_Gradient, false);
    SetActive(go_Panel_Bg_Flat, false);
    if (!pc) return;
    SetActive(pc->panel_Main, true);
    // The face comes back through the piece's own revert once the use page is gone.
    ReleaseSelection(false);
    // Both pulses stop with their pages, so each listed piece is set back here; otherwise the
    // highlight would stay on during play.
    for (CS_Bubble* b : pc->list_Active_Bubbles) {
        if (!b || !b->sr_Main) continue;
        UseMaterial(*b->sr_Main, pc->MTLI_Bubble_Default);
        b->sr_Main->material().SetFloat(kHitEffectBlend, 0);
    }
}

// To be called after a change of the bomb count, as ExplodeBubble does; empty entries are skipped.
void CS_UI_UseItem::RefreshAllBombCountNum() {
    for (CS_UI_BombCountNum* badge : all_BombCountNums)
        if (badge) badge->Refresh();
}
