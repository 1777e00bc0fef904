// The piece: level set-up, faces and their timing, the merge pop, and the contact rule.
#include "Script/Game/CS_Bubble.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_SkinController.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace mb;
using mb::engine::Time;

namespace {

// Entry `level` of a face table, or none when the table does not reach that level.
CS_Bubble::SpritePtr Face(const std::vector<CS_Bubble::SpritePtr>& table, int level) {
    return level >= 0 && static_cast<size_t>(level) < table.size() ? table[static_cast<size_t>(level)] : nullptr;
}

float SizePercent() {
    return CS_FirebaseController::FirebaseController ? CS_FirebaseController::FirebaseController->bubble_Size_Percent : 100.0f;
}

} // namespace

void CS_Bubble::Awake() {
    rb = gameObject()->GetComponent<physics::Rigidbody2D>();
    col = gameObject()->GetComponent<physics::CircleCollider2D>();
}

void CS_Bubble::ApplySkin() {
    if (const CS_SkinController* skin = CS_SkinController::instance.get()) {
        sprite_Default = Face(skin->sprite_Bubble_Default, myNumber);
        sprite_Shocked = Face(skin->sprite_Bubble_Shocked, myNumber);
        sprite_Merged = Face(skin->sprite_Bubble_Merged, myNumber);
    }
    if (sr_Main) sr_Main->sprite = sprite_Default;
}

void CS_Bubble::Refresh() {
    const int L = myNumber;
    ApplySkin();
    rb = gameObject()->GetComponent<physics::Rigidbody2D>();
    col = gameObject()->GetComponent<physics::CircleCollider2D>();
    gameObject()->SetActive(true);
    const float p = SizePercent() * 0.01f;
    if (sr_Main) {
        sr_Main->gameObject()->transform().localScale = Vec3{1, 1, 1} * p;
        if (PlayController) sr_Main->SetSharedMaterial(PlayController->MTLI_Bubble_Default);
        sr_Main->material().SetFloat("_HitEffectBlend", 0);
        sr_Main->sortingOrder = static_cast<int>(col_ForRadius.size()) - L;
    }
    if (col && L >= 0 && static_cast<size_t>(L) < col_ForRadius.size()) {
        col->SetRadius(col_ForRadius[static_cast<size_t>(L)].radius * p);
        col->SetOffset(col_ForRadius[static_cast<size_t>(L)].offset);
    }
    if (rb) rb->SetMass(kMass);
}

float CS_Bubble::Radius() const { return col ? col->radius() : 0.0f; }

int CS_Bubble::FaceShown() const {
    if (!sr_Main) return -1;
    if (sr_Main->sprite == sprite_Default) return 0;
    if (sr_Main->sprite == sprite_Merged && lastMergedTime >= lastShockedTime) return 2;
    if (sr_Main->sprite == sprite_Shocked) return 1;
    if (sr_Main->sprite == sprite_Merged) return 2;
    return -1;
}

void CS_Bubble::ShowShockedImage() {
    const GameTime now = Time::time();
    const bool over = PlayController && PlayController->DeadBubble;
    if (now > lastMergedTime + 1.0 || over) {
        if (sr_Main) sr_Main->sprite = sprite_Shocked;
        lastShockedTime = now;
    }
}

void CS_Bubble::ShowMergedImage() {
    if (sr_Main) sr_Main->sprite = sprite_Merged;
    lastMergedTime = Time::time();
}

void CS_Bubble::ShowDefaultImage() {
    if (sr_Main) sr_Main->sprite = sprite_Default;
}

void CS_Bubble::Update() {
    // Face revert; it holds still while the bomb item's use page shows.
    if (!PlayController || !sr_Main) return;
    const GameTime now = Time::time();
    const CS_UI_UseItem* item = CS_UI_UseItem::instance.get();
    const bool usePage = item && item->UsePageShown();
    if (PlayController->b_GameOn && sr_Main->sprite != sprite_Default && !usePage && now > lastMergedTime + 1.0 &&
        now > lastShockedTime + 1.0 && !PlayController->DeadBubble) {
        sr_Main->sprite = sprite_Default;
    }
}

void CS_Bubble::Eff_MergeScaleAni() { StartSequence("CRT_Eff_MergeScaleAni", CRT_Eff_MergeScaleAni()); }

engine::Sequence CS_Bubble::CRT_Eff_MergeScaleAni() {
    const double duration = 0.1;
    double elapsed = 0;
    while (elapsed < duration) {
        gameObject()->transform().localScale = Vec3{1, 1, 1} * static_cast<float>(0.7 + 0.3 * elapsed / duration);
        elapsed += Time::deltaTime();
        co_await engine::WaitForEndOfFrame{};
    }
    gameObject()->transform().localScale = Vec3{1, 1, 1};
}

void CS_Bubble::OnCollisionEnter(const engine::Collision& collision) {
    CS_PlayController* pc = PlayController;
    if (!pc || !gameObject()->activeInHierarchy() || pc->DeadBubble) return;

    const GameTime now = Time::time();
    if (now > pc->lastBubbleCrashedTime + 0.1 && rb && rb->velocity().Length() > 0) {
        if (CS_Sound_Controller::Sound_Controller) CS_Sound_Controller::Sound_Controller->playSE(pc->se_Bubble_Crash);
        pc->lastBubbleCrashedTime = now;
    }

    CS_Bubble* other = collision.other ? collision.other->GetComponentInParent<CS_Bubble>() : nullptr;
    if (!other) {
        ShowShockedImage();
        return;
    }

    if (other->myNumber == myNumber) {
        pc->MergeBubble(this, other);
    } else if (isNeverCrashedAnything) {
        const float y = gameObject()->position().y;
        const float line = pc->trs_GameOverLine ? pc->trs_GameOverLine->position().y : 0.0f;
        const float r = Radius();
        if (y > line) {
            pc->DeadBubble = this;
            pc->GameOver();
        } else if (y > line - r - 2) {
            const CS_Sound_Controller* sound = CS_Sound_Controller::Sound_Controller.get();
            const bool crisis = sound && sound->audioSource_Bgm && sound->audioSource_Bgm->clip() == pc->bgm_InGamePlay_Crisis;
            if (!crisis) pc->ChangeToSunset();
        }
    }
    other->ShowShockedImage();
    isNeverCrashedAnything = false;
    ShowShockedImage();
}
