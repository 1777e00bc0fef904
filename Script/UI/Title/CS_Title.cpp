// The title screen. The loading text keeps cycling for the title's whole life, also after the
// loading state has ended: it sits on the title's own loading panel, which is hidden by then.
#include "Script/UI/Title/CS_Title.h"

#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_SceneController.h"
#include "Script/CS_SkinController.h"
#include "Script/UI/Ranking/CS_Ranking_Panel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <numbers>

using namespace mb;
using namespace mb::engine;

Ref<CS_Title> CS_Title::Title;

// ---- the animator ---------------------------------------------------------------------------

void CS_TitleAnimator::Awake() {
    if (auto* rect = gameObject()->GetComponent<ui::RectTransform>()) rest_ = rect->anchoredPosition;
}

void CS_TitleAnimator::Update() {
    if (speed == 0) return;
    played_ += Time::deltaTime() * speed;
    const double phase = 2 * std::numbers::pi * std::fmod(played_, kCycleSeconds) / kCycleSeconds;
    if (auto* rect = gameObject()->GetComponent<ui::RectTransform>())
        rect->anchoredPosition = {rest_.x, rest_.y + bobHeight * static_cast<float>(std::sin(phase))};
    // The breath runs twice per bob, so the logo swells at the top and at the bottom of its path.
    const float s = 1 + breath * static_cast<float>(std::sin(2 * phase));
    gameObject()->transform().localScale = {s, s, 1};
}

// ---- the title ------------------------------------------------------------------------------

namespace {

void SetShown(const Ref<Object>& object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace

void CS_Title::Awake() {
    SetShown(panel_MainStuff, false);
    SetShown(panel_Loading, true);
    Title = this;
}

void CS_Title::Start() {
    if (anim) anim->speed = 0;
    const CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get();
    if (!backend || backend->userID.empty()) {
        LoadingStart();
        return;
    }
    b_Loading = true;
    LoaadingEnd();
}

void CS_Title::LoadingStart() {
    b_Loading = true;
    StartSequence("CRT_LoadingText", CRT_LoadingText());
}

void CS_Title::LoaadingEnd() {
    if (!b_Loading) return;
    b_Loading = false;
    SetShown(panel_MainStuff, true);
    SetShown(panel_Loading, false);
    if (anim) anim->speed = 1;
}

Sequence CS_Title::CRT_LoadingText() {
    const auto show = [this](const char* text) {
        if (text_Lodaing) text_Lodaing->text = text;
    };
    show("Now Loading");
    co_await WaitForSeconds{0.5};
    show("Now Loading .");
    co_await WaitForSeconds{0.5};
    show("Now Loading . .");
    co_await WaitForSeconds{0.5};
    show("Now Loading . . .");
    co_await WaitForSeconds{0.5};
    StartSequence("CRT_LoadingText", CRT_LoadingText());
}

void CS_Title::Click_Start() {
    CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (!scenes) {
        log::Error("the title's start button found no scene controller");
        return;
    }
    if (scenes->panel_Loading) scenes->panel_Loading->SetActive(true);
    scenes->LoadGame();
}

void CS_Title::Click_ShowRanking() {
    CS_SceneController* scenes = CS_SceneController::SceneController.get();
    if (!scenes || !scenes->RankingPanel) {
        log::Error("the title's ranking button found no ranking panel");
        return;
    }
    scenes->RankingPanel->OpenRanking();
}

void CS_Title::Click_Skin() {
    const CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    const bool festive = root && root->save_Common.SkinName == "Christmas";
    if (image_SkinButton) image_SkinButton->sprite = sprite_ChristmasSkinButton[festive ? 0 : 1];
    if (CS_SkinController::instance) CS_SkinController::instance->ChangeSkin(festive ? "" : "Christmas");
}
