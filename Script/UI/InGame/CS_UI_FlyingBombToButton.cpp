// The flight: screen positions (a canvas laid over the screen has no other world), all waits and
// the motion on game time, so a paused game holds every bomb where it is.
#include "Script/UI/InGame/CS_UI_FlyingBombToButton.h"

#include "Script/Game/CS_PlayController.h"
#include "Script/UI/InGame/CS_UI_NewAnimal.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

using namespace mb;
using namespace mb::engine;

ui::Image* CS_UI_FlyingBombToButton::OwnImage() { return gameObject()->GetComponent<ui::Image>(); }

void CS_UI_FlyingBombToButton::SetAlpha(float alpha) {
    if (ui::Image* image = OwnImage()) image->color = Color{1, 1, 1, alpha};
}

void CS_UI_FlyingBombToButton::Fly(float delay) {
    log::Info("Fly");
    if (b_Fly) return;
    imgae_TargetButton = CS_UI_NewAnimal::instance ? CS_UI_NewAnimal::instance->flyingTargetImage : nullptr;
    StartSequence("CRT_Fly", CRT_Fly(delay));
}

Sequence CS_UI_FlyingBombToButton::CRT_Fly(float delay) {
    b_Fly = true;
    log::Info("CRT_Fly");
    SetAlpha(0);
    auto* rect = gameObject()->GetComponent<ui::RectTransform>();
    if (rect) restAnchoredPosition_ = rect->anchoredPosition;
    CS_PlayController* pc = CS_PlayController::PlayController.get();
    if (pc && pc->go_UseItemButton) pc->go_UseItemButton->SetActive(true);
    if (CS_UI_UseItem::instance) CS_UI_UseItem::instance->RefreshAllBombCountNum();

    co_await WaitForEndOfFrame{};
    co_await WaitForSeconds{static_cast<double>(delay) + 1.0};

    SetAlpha(1);
    const auto* targetRect = imgae_TargetButton ? imgae_TargetButton->gameObject()->GetComponent<ui::RectTransform>() : nullptr;
    const Vec2 start = rect ? rect->screenPosition() : Vec2{};
    // Without a target the bomb still lands, where it stands.
    const Vec2 end = targetRect ? targetRect->screenPosition() : start;
    float elapsed = 0;
    const float duration = kFlightSeconds;
    do {
        const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
        if (rect) rect->SetScreenPosition(start + (end - start) * t);
        elapsed += static_cast<float>(Time::deltaTime());
        co_await WaitForEndOfFrame{};
    } while (elapsed < duration);

    pc = CS_PlayController::PlayController.get();
    if (pc) pc->Bomb += 1;
    if (CS_UI_UseItem::instance) {
        CS_UI_UseItem::instance->RefreshAllBombCountNum();
        if (CS_UI_UseItem::instance->anim) CS_UI_UseItem::instance->anim->Play("Increase");
    }
    if (rect) rect->anchoredPosition = restAnchoredPosition_;
    b_Fly = false;
    gameObject()->SetActive(false);
}

void CS_UI_FlyingBombToButton::OnDisable() {
    // Hidden mid-flight (nothing in the game does that): the flight is over and adds nothing, and
    // the entry must be free for the next launch rather than stuck as flying.
    if (!b_Fly) return;
    b_Fly = false;
    if (auto* rect = gameObject()->GetComponent<ui::RectTransform>()) rect->anchoredPosition = restAnchoredPosition_;
}
