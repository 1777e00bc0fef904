// The reward popup's panels and buttons, its continuations and the pool of flying bombs.
#include "Script/UI/InGame/CS_UI_NewAnimal.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_TextBinder.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/LocalizedText.h"
#include "Script/UI/InGame/CS_UI_FlyingBombToButton.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>
#include <string>

using namespace mb;
using namespace mb::engine;

mb::engine::Ref<CS_UI_NewAnimal> CS_UI_NewAnimal::instance;

namespace {

// The bonus the bonus-score panel names, by level; only a text, never added to the score.
constexpr std::array<const char*, 13> kBonusAmount = {"1000",  "2000",  "4000",  "6000",  "8000",  "10000", "15000",
                                                      "20000", "25000", "30000", "40000", "50000", "100000"};

void SetActive(const Ref<Object>& o, bool active) {
    if (o) o->SetActive(active);
}

void SetText(ui::Text* text, const std::string& value) {
    if (text) text->text = value;
}

void RefreshBinder(ui::Text* text) {
    if (!text) return;
    if (auto* binder = text->gameObject()->GetComponent<CS_TextBinder>()) binder->Refresh();
}

CS_PlayController* Controller() { return CS_PlayController::PlayController.get(); }

void RequestAds(bool rewarded, const std::string& calledType) {
    CS_AdsController* ads = CS_AdsController::AdsController.get();
    if (!ads) {
        log::Error("CS_UI_NewAnimal: no ads controller; the \"" + calledType + "\" placement cannot run");
        return;
    }
    if (rewarded) {
        ads->ShowRewardAds(calledType);
    } else {
        ads->ShowAds(calledType);
    }
}

} // namespace

// ---- the panels' animator -------------------------------------------------------------------

float NewAnimalAnimator::ScaleAt(double t) const {
    // From 0.6 up past full size and back: a small overshoot reads as a pop.
    constexpr double kOvershoot = 1.70158;
    const double u = t - 1;
    const double eased = 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
    return static_cast<float>(0.6 + 0.4 * eased);
}

// ---- the popup ------------------------------------------------------------------------------

void CS_UI_NewAnimal::Awake() { instance = this; }

void CS_UI_NewAnimal::Start() {
    index_Pool_FlyingBomb = 0;
    pool_FlyingBomb.clear();
    CS_UI_UseItem* item = CS_UI_UseItem::instance.get();
    if (!item || !prf_FlyingBomb) {
        log::Error("CS_UI_NewAnimal: no bomb item or no flying-bomb template; no bomb will fly");
        return;
    }
    for (int i = 0; i < kPoolSize; ++i) {
        Object* copy = prf_FlyingBomb(item->gameObject());
        auto* bomb = copy ? copy->GetComponent<CS_UI_FlyingBombToButton>() : nullptr;
        if (!bomb) {
            log::Error("CS_UI_NewAnimal: the flying-bomb template made no flying bomb");
            pool_FlyingBomb.clear();
            return;
        }
        copy->SetActive(false);
        pool_FlyingBomb.push_back(bomb);
    }
}

void CS_UI_NewAnimal::OpenPopup(int level, bool isNewAnimal) {
    if (isNewAnimal) {
        SetActive(panel_Reward_Dragon, true);
        if (anim_Dragon) anim_Dragon->Play("Start");
        SetText(text_Button_Ads, GetLocalizedText("Bonus_Button_Dragon_Ads"));
        SetText(text_Button_Close, GetLocalizedText("Bonus_Button_Dragon_No"));
        SetActive(button_Close_Dragon, true);
        SetText(text_Reward_Script_Ads_Dragon, GetLocalizedText("RewardScript_Dragon"));
    } else {
        SetActive(panel_Reward_Score, true);
        if (anim_Score) anim_Score->Play("Start");
        SetText(text_Button_Ads, GetLocalizedText("Bonus_Button_Score_Ads"));
        SetText(text_Button_Close, GetLocalizedText("Bonus_Button_Score_No"));
        SetActive(button_Close_Score, true);
        SetText(text_Reward_Script_Ads_Score, GetLocalizedText("RewardScript_Score_3"));
        if (level >= 0 && level < static_cast<int>(kBonusAmount.size()))
            SetText(text_Bonus_Score_Title, FormatText(GetLocalizedText("Bonus_Score_Title"), {kBonusAmount[static_cast<size_t>(level)]}));
    }
    // The language's font for what was just written (the binders carry no key of their own).
    RefreshBinder(text_Bonus_Score_Title);
    RefreshBinder(text_Reward_Script_Ads_Score);
    RefreshBinder(text_Button_Ads);
    RefreshBinder(text_Button_Close);
}

void CS_UI_NewAnimal::ClickAds(int type) {
    const GameTime now = Time::time();
    if (now < lastAdsButtonClickedTime + kAdsButtonInterval) return;
    lastAdsButtonClickedTime = now;
    if (CS_PlayController* pc = Controller()) pc->Time_Unpause();
    if (type == 0) {
        RequestAds(true, "Bonus_1");
    } else if (type == 1) {
        RequestAds(true, "Bonus_2");
    }
}

void CS_UI_NewAnimal::ClickClose(int type) {
    if (CS_PlayController* pc = Controller()) pc->Time_Unpause();
    if (type == 1) {
        SetActive(panel_Reward_Dragon, false);
        RequestAds(false, "Continue");
    } else if (type == 0) {
        SetActive(panel_Reward_Score, false);
        RequestAds(false, "Bonus_Bomb");
    }
}

void CS_UI_NewAnimal::AfterAds_Bonus_Bomb() { ShowFlyingBomb(0.1f); }

void CS_UI_NewAnimal::AfterAds(int type) {
    log::Info("AfterAds , CurrentRewardType = " + std::to_string(type));
    if (type == 1) {
        Pause();
        SetActive(panel_Reward_Dragon, false);
        SetActive(popup_Reward_Score, true);
    } else if (type == 0) {
        ShowFlyingBomb(0.1f);
        ShowFlyingBomb(0.3f);
        SetActive(panel_Reward_Score, false);
    }
}

void CS_UI_NewAnimal::ShowFlyingBomb(float delay) {
    if (pool_FlyingBomb.empty()) {
        log::Warning("CS_UI_NewAnimal: no flying bombs were built; none flies");
        return;
    }
    if (index_Pool_FlyingBomb < 0 || index_Pool_FlyingBomb >= static_cast<int>(pool_FlyingBomb.size())) index_Pool_FlyingBomb = 0;
    CS_UI_FlyingBombToButton* bomb = pool_FlyingBomb[static_cast<size_t>(index_Pool_FlyingBomb)];
    bomb->gameObject()->SetActive(true);
    bomb->Fly(delay);
    ++index_Pool_FlyingBomb;
}

void CS_UI_NewAnimal::Pause() {
    if (CS_PlayController* pc = Controller()) pc->Time_Pause();
}
