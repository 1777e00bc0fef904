// The play controller's set-up, dealing, drag and drop, and merging. The game-over chain and
// the skin look live in their own files.
#include "Script/Game/CS_PlayController.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_SkinController.h"
#include "Script/CS_VibrationController.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_Eff_MergeBubble.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

using namespace mb;
using mb::engine::Time;
using mb::physics::RigidbodyType2D;

mb::engine::Ref<CS_PlayController> CS_PlayController::PlayController;
std::function<void(const MergeNote&)> CS_PlayController::mergeObserver;

namespace {

void SetActive(const engine::Ref<engine::Object>& o, bool active) {
    if (o) o->SetActive(active);
}

template <class C>
void SetActive(C* component, bool active) {
    if (component) component->gameObject()->SetActive(active);
}

// Erases the first match only and keeps the order of the rest; a piece that is not listed changes
// nothing.
void RemoveFirst(std::vector<CS_Bubble*>& list, CS_Bubble* b) {
    auto it = std::find(list.begin(), list.end(), b);
    if (it != list.end()) list.erase(it);
}

} // namespace

// ---- creation and start -------------------------------------------------------------------

void CS_PlayController::Awake() {
    PlayController = this;
    // Day look.
    SetActive(sr_Bg_Sunset, false);
    SetActive(sr_Box, true);
    SetActive(sr_Box_Sunset, false);
    SetActive(sr_BoxFrame, true);
    SetActive(sr_BoxFrame_Sunset, false);
    SetActive(image_Pause_Button_Sunset, false);
    SetActive(image_SkinToggle_Bg, false);
    SetActive(image_SkinToggle_0, false);
    SetActive(image_SkinToggle_1, false);
    SetActive(gameOverLine, false);
    SetActive(go_UseItemButton, true);
    const bool cheat = CS_GameInstance::GameInstance && CS_GameInstance::GameInstance->CheatMenuOn;
    SetActive(go_Panel_Cheat, cheat);
    mainCamera = render::Camera::main();
    countAfterBubble7 = 0;
    SetActive(image_NextBubble, false);
}

void CS_PlayController::Start() {
    ApplySkin();

    pool_Bubble.assign(kPoolSize, nullptr);
    for (int i = 0; i < kPoolSize; ++i) {
        engine::Object* o = prf_Bubble ? prf_Bubble(root_Bubble.get()) : nullptr;
        CS_Bubble* b = o ? o->GetComponent<CS_Bubble>() : nullptr;
        if (!b) {
            log::Error("CS_PlayController: the piece template made no piece");
            // Emptying the pool drops the null entries left by assign, so the loops over it need
            // no null test and GetNextBubblePoolIndex returns -1, which stops the dealing.
            pool_Bubble.clear();
            break;
        }
        pool_Bubble[static_cast<size_t>(i)] = b;
        b->PlayController = this;
        // Inactive is what marks an entry as free: GetNextBubblePoolIndex looks at nothing else.
        o->SetActive(false);
        if (b->sr_Main) b->sr_Main->SetSharedMaterial(MTLI_Bubble_Default);
    }

    pool_Eff_MergeBubble.clear();
    for (int i = 0; i < kMergeEffectCount && prf_Eff_MergeBubble; ++i) {
        engine::Object* o = prf_Eff_MergeBubble(root_Bubble.get());
        if (auto* e = o ? o->GetComponent<CS_Eff_MergeBubble>() : nullptr) pool_Eff_MergeBubble.push_back(e);
    }

    CS_FirebaseController* fc = CS_FirebaseController::FirebaseController.get();
    if (text_BestScore) text_BestScore->text = std::to_string(fc ? fc->ScoreAtPlayStart.Score : 0);

    // Runs after the pool is filled, since it walks the entries and uses each one without a null
    // test.
    RestartGame_AfterAds();
    SetActive(go_Tutorial, false);

    // Rank bar: the slider values are the rank bar's; here only whether it shows.
    const int top = fc ? fc->Top1ScoreAtPlayStart : 0;
    SetActive(slider_Rank, top >= 1);
    SetActive(slider_Rank_2, top >= 1);
    SetUpRankBar();

    if (CS_GameInstance* gi = CS_GameInstance::GameInstance.get(); gi && gi->isPloddexTestBuild) {
        // Overrides the cheat panel state that Awake took from CheatMenuOn.
        SetActive(go_Panel_Cheat, false);
        if (gi->UI_OnOff) {
            SetActive(panel_Main, true);
            SetActive(go_Panel_MoreGames, false);
        } else {
            SetActive(panel_Main, false);
        }
    }
}

void CS_PlayController::OnDestroy() {
    // Clears the handle only while it still names this controller; if another one's Awake has
    // already replaced it, that newer value stays.
    if (PlayController.get() == this) PlayController = nullptr;
}

void CS_PlayController::RestartGame_AfterAds() {
    for (CS_Bubble* b : pool_Bubble) b->gameObject()->SetActive(false);
    Score = 0;
    if (text_Score) text_Score->text = std::to_string(Score);
    list_Active_Bubbles.clear();
    // With no next piece, the following CreateBubble takes its first-deal branch and draws both
    // the held and the next piece anew.
    nextBubble = nullptr;
    CurrentBubble = nullptr;
    SetActive(panel_GameOver, false);
    if (CS_Sound_Controller* sound = CS_Sound_Controller::Sound_Controller.get()) {
        sound->UnpauseSound();
        sound->PlayBgm(bgm_InGamePlay);
    }
}

void CS_PlayController::Click_StartButton() {
    SetActive(button_Start, false);
    // FixedUpdate deals nothing until this is set.
    b_GameOn = true;
    SetActive(go_Tutorial, true);
    CS_GameInstance* gi = CS_GameInstance::GameInstance.get();
    if (gi && gi->save_Common.b_NeedShowAds && CS_AdsController::AdsController) {
        CS_AdsController::AdsController->ShowAds("StartButton");
    }
}

void CS_PlayController::Click_MaxDebuggerButton() {
    log::Info("Click_MaxDebuggerButton Called");
    if (CS_AdsController::AdsController) CS_AdsController::AdsController->ShowMaxDebugger();
}

// ---- dealing ------------------------------------------------------------------------------

void CS_PlayController::FixedUpdate() {
    // A game ended with no held piece to blame (a developer quit before the first deal) leaves
    // DeadBubble unset; the running game-over chain stops the dealing all the same.
    if (CurrentBubble || DeadBubble || gameOverStage != kPlaying || !b_GameOn || !(Time::time() > lastDropedTime + 0.3))
        return;
    CreateBubble();
    if (!CurrentBubble) return;   // nothing was dealt (game-over panel, or every entry in use)
    CS_GameInstance* gi = CS_GameInstance::GameInstance.get();
    // The first deal more than 120 s past playStatedTime turns the saved flag on, and
    // Click_StartButton reads it to ask for an ad. Testing the flag here keeps later deals from
    // saving again.
    if (gi && Time::time() > playStatedTime + 120.0 && !gi->save_Common.b_NeedShowAds) {
        gi->save_Common.b_NeedShowAds = true;
        gi->Save_Common_F();
    }
}

namespace {

void SetUpDealtPiece(CS_Bubble* b, int level) {
    b->gameObject()->SetRotation(0);
    // The level has to be set before Refresh, which derives the face, size and collider from it.
    b->myNumber = level;
    b->Refresh();
    if (b->rb) {
        // Kinematic keeps gravity off the waiting piece and is also what MoveBubble and
        // MoveBubbleTo test for. DropBubble reverses this and the trigger setting below.
        b->rb->SetBodyType(RigidbodyType2D::Kinematic);
        // A reused entry would keep the velocity of its last life, and a kinematic body moves with it.
        b->rb->SetVelocity({0, 0});
        b->rb->SetAngularVelocity(0);
    }
    if (b->col) b->col->SetIsTrigger(true);
    if (b->sr_Main) b->sr_Main->material().SetFloat("_HitEffectBlend", 0);
}

} // namespace

// The first deal fills two entries, one held and one next. Later deals promote nextBubble to held
// and draw only a new next piece, so the piece shown in the preview is the one the player gets.
void CS_PlayController::CreateBubble() {
    if (panel_GameOver && panel_GameOver->activeSelf()) return;
    const Vec3 spawn = gameObject()->position();

    if (!nextBubble) {
        const int held = GetNextBubblePoolIndex();
        if (held < 0) return;
        CS_Bubble* b = pool_Bubble[static_cast<size_t>(held)];
        // Activating the entry also reserves it. Without this, the search for the next piece below
        // would return the same entry again.
        b->gameObject()->SetActive(true);
        b->gameObject()->SetPosition(spawn);
        SetUpDealtPiece(b, GetNextBubble());
        CurrentBubble = b;
    } else {
        // The next piece needs a free entry to be replaced; with every entry in use nothing is
        // dealt now and the next step tries again.
        const int free = GetNextBubblePoolIndex();
        if (free < 0) return;
        CurrentBubble = nextBubble;
        CurrentBubble->gameObject()->SetPosition(spawn);
        // Undoes the half scale the piece had while it waited as the next one.
        CurrentBubble->gameObject()->transform().localScale = {1, 1, 1};
    }

    const int n = GetNextBubblePoolIndex();
    // Comes up only after a first deal whose held piece took the last free entry; the promoting
    // branch has already checked that one is free. The held piece stays playable, and the next
    // call starts over with a first deal.
    if (n < 0) {
        nextBubble = nullptr;
        return;
    }
    CS_Bubble* next = pool_Bubble[static_cast<size_t>(n)];
    next->gameObject()->SetActive(true);
    // The waiting piece stays active to keep its entry reserved, so it is parked far outside the
    // box with its collider off. The player sees it only through image_NextBubble.
    next->gameObject()->SetPosition({10000, 10000, 10000});
    if (next->col) next->col->SetEnabled(false);
    next->gameObject()->transform().localScale = {0.5f, 0.5f, 0.5f};
    SetUpDealtPiece(next, GetNextBubble());

    if (image_NextBubble) {
        image_NextBubble->gameObject()->SetActive(true);
        // Read after SetUpDealtPiece, because Refresh is what puts the new level's face on the
        // renderer.
        image_NextBubble->sprite = next->sr_Main ? next->sr_Main->sprite : nullptr;
        if (image_NextBubble->sprite) {
            if (auto* rect = image_NextBubble->gameObject()->GetComponent<ui::RectTransform>()) {
                const Rect px = image_NextBubble->sprite->pixelRect();
                rect->sizeDelta = {px.w, px.h};
            }
        }
    }
    nextBubble = next;
}

int CS_PlayController::GetNextBubble() {
    const int k = CS_FirebaseController::FirebaseController ? CS_FirebaseController::FirebaseController->bubble_7_Interval : 0;
    // With an interval of 3, three random levels raise the counter from 0 to 3, then the fourth
    // call returns 7 and resets it. An interval below 1 gives random levels only, yet the counter
    // keeps rising, so an interval that arrives later may yield a 7 at once.
    if (countAfterBubble7 >= k && k >= 1) {
        countAfterBubble7 = 0;
        return 7;
    }
    ++countAfterBubble7;
    return static_cast<int>(device::Device::Current().GetRandom().Range(5));
}

// Leaves currentBubbleIndex on the entry it returns, so a second call gives the same index until
// the caller activates that entry. Starting at 98 with 98 and 99 shown and 0 free, it steps to
// 100, wraps and returns 0. An empty pool gives -1.
int CS_PlayController::GetNextBubblePoolIndex() {
    const int size = static_cast<int>(pool_Bubble.size());
    int i = currentBubbleIndex;
    // One full round at most: with every entry shown there is no free one.
    for (int tried = 0; tried < size; ++tried) {
        if (i >= size) {
            i = 0;
            currentBubbleIndex = 0;
        }
        if (!pool_Bubble[static_cast<size_t>(i)]->gameObject()->activeSelf()) return i;
        currentBubbleIndex = i + 1;
        ++i;
    }
    return -1;
}

// ---- drag and drop ------------------------------------------------------------------------

void CS_PlayController::MoveBubble() {
    if (!CurrentBubble || !CurrentBubble->rb || !CurrentBubble->rb->isKinematic()) return;
    if (!mainCamera) mainCamera = render::Camera::main();
    if (!mainCamera) return;
    const Vec2 pointer = engine::Input::pointerPosition();
    MoveBubbleTo(mainCamera->ScreenToWorldPoint({pointer.x, pointer.y, 0}).x);
}

void CS_PlayController::MoveBubbleTo(float x) {
    if (!CurrentBubble || !CurrentBubble->rb || !CurrentBubble->rb->isKinematic()) return;
    SetActive(go_Tutorial, false);
    // The limits shrink by the radius so that the piece's edge, not its centre, stops at the wall.
    // With radius 1.5 the centre stays within -3.5 to 3.5, and a pointer at 4.2 gives 3.5.
    const float r = CurrentBubble->Radius();
    if (x < r - kBoxHalfWidth) {
        x = r - kBoxHalfWidth;
    } else if (x > kBoxHalfWidth - r) {
        x = kBoxHalfWidth - r;
    }
    // The height comes from the controller's own object, the same spawn point CreateBubble uses,
    // so a drag changes x only.
    CurrentBubble->gameObject()->SetPosition({x, gameObject()->position().y, 0});
    if (go_GuideLine) go_GuideLine->SetPosition(CurrentBubble->gameObject()->position());
}

void CS_PlayController::DropBubble() {
    CS_Bubble* b = CurrentBubble;
    if (!b) return;
    if (b->rb) b->rb->SetBodyType(RigidbodyType2D::Dynamic);
    if (b->col) b->col->SetIsTrigger(false);
    if (b->rb) {
        b->rb->SetVelocity({0, -2});
        b->rb->SetAngularVelocity(90);
    }
    // A piece that waited as the next one has had its collider off since CreateBubble; from here
    // on it can touch the others.
    if (b->col) b->col->SetEnabled(true);
    b->isNeverCrashedAnything = true;
    // A reused entry may still carry the mark from its last merge, and MergeBubble would then
    // refuse it.
    b->isMergeMaterial = false;
    list_Active_Bubbles.push_back(b);
    // Starts the 0.3 s wait in FixedUpdate, which also needs CurrentBubble to be null before it
    // deals.
    lastDropedTime = Time::time();
    CurrentBubble = nullptr;
}

// ---- merging and score --------------------------------------------------------------------

int CS_PlayController::LevelCount() const {
    const CS_SkinController* skin = CS_SkinController::instance.get();
    if (skin && !skin->sprite_Bubble_Default.empty()) return static_cast<int>(skin->sprite_Bubble_Default.size());
    return kDefaultLevelCount;
}

void CS_PlayController::MergeBubble(CS_Bubble* A, CS_Bubble* B) {
    // The marks make a merge happen once: if both pieces report the same contact, the second call
    // finds them set and returns. The highest level does not merge, so with 11 levels a pair of
    // level 10 stays as it is.
    if (!A || !B || A->isMergeMaterial || B->isMergeMaterial || A->myNumber >= LevelCount() - 1) return;

    // Velocities and levels are copied first, as C may reuse A's or B's entry and overwrite them
    // below.
    const Vec2 vA = A->rb ? A->rb->velocity() : Vec2{};
    const Vec2 vB = B->rb ? B->rb->velocity() : Vec2{};
    const int levelA = A->myNumber, levelB = B->myNumber;
    A->isMergeMaterial = true;
    B->isMergeMaterial = true;
    A->gameObject()->SetActive(false);
    B->gameObject()->SetActive(false);
    // Before C may take A's or B's entry: a bomb aimed at either must not hit C.
    if (CS_UI_UseItem* item = CS_UI_UseItem::instance.get()) {
        item->OnBubbleLeftPlay(A);
        item->OnBubbleLeftPlay(B);
    }
    // Copied before C is placed, for the same reason; the midpoint and the observer's note need
    // the old places.
    const Vec3 pA = A->gameObject()->position();
    const Vec3 pB = B->gameObject()->position();

    const int index = GetNextBubblePoolIndex();   // A and B are free now, so this always finds one
    CS_Bubble* C = pool_Bubble[static_cast<size_t>(index)];
    C->gameObject()->SetActive(true);
    // C appears where the slower piece was but takes the faster one's velocity. With speeds 1 for
    // A and 3 for B, it sits at pA and moves with vB; equal speeds give pB and vA.
    const bool aSlower = vA.Length() < vB.Length();
    C->gameObject()->SetPosition(aSlower ? pA : pB);
    if (C->rb) C->rb->SetVelocity(aSlower ? vB : vA);
    C->myNumber = A->myNumber + 1;
    C->Refresh();
    C->ShowMergedImage();
    C->Eff_MergeScaleAni();
    if (C->col) C->col->SetIsTrigger(false);
    if (C->rb) C->rb->SetBodyType(RigidbodyType2D::Dynamic);
    // Needed when C is A's or B's own entry, which was marked above; otherwise the new piece could
    // not merge again.
    C->isMergeMaterial = false;
    list_Active_Bubbles.push_back(C);

    // The score doubles with each level made: two pieces of level 3 make a level 4 and add 16.
    const int added = 1 << C->myNumber;
    Score += added;
    if (text_Score) text_Score->text = std::to_string(Score);

    const Vec3 M = (pA + pB) * 0.5f;
    if (!pool_Eff_MergeBubble.empty()) {
        // Effects are reused in turn, wrapping at the number really built, which may be below
        // kMergeEffectCount. With 10 of them, the eleventh merge restarts the first.
        if (eff_MergeBubble_Index >= static_cast<int>(pool_Eff_MergeBubble.size())) eff_MergeBubble_Index = 0;
        CS_Eff_MergeBubble* eff = pool_Eff_MergeBubble[static_cast<size_t>(eff_MergeBubble_Index)];
        eff->gameObject()->SetPosition(M);
        eff->gameObject()->transform().localScale = Vec3{1, 1, 1} * C->Radius();
        eff->Play();
    }
    ++eff_MergeBubble_Index;

    // Each removes one listing only: C may be A's or B's own entry, listed again in step 9.
    RemoveFirst(list_Active_Bubbles, A);
    RemoveFirst(list_Active_Bubbles, B);

    if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->playSE_Merge(se_Bubble_Pop);

    if (physics::PhysicsWorld* world = physics::PhysicsWorld::Current()) {
        for (physics::Collider2D* c : world->OverlapCircleAll({M.x, M.y}, A->Radius() + 1)) {
            physics::Rigidbody2D* body = c->attachedRigidbody();
            // A collider without a body has nothing to push.
            if (!body) continue;
            const Vec2 p = body->position();
            const Vec2 d{p.x - M.x, p.y - M.y};
            const float len = d.Length();
            // The push has the same strength at any distance: an offset of (3, 4) has length 5 and
            // gives (60, 80). On a piece of mass 100 that changes the speed by 1. A body right at
            // the midpoint has no direction, so it gets zero instead of a division by zero.
            body->AddForce(len > 1e-5f ? d / len * 100.0f : Vec2{0, 0}, physics::ForceMode2D::Impulse);
        }
    }

    if (CS_VibrationController::instance) CS_VibrationController::instance->Vibration(haptics::Preset::SoftImpact);
    // Comes last, so the observer sees the score, the list of active pieces and the pushes already
    // applied.
    if (mergeObserver) mergeObserver({A, B, C, pA, pB, vA, vB, added, levelA, levelB});
}
