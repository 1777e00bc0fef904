// The reward popup of the play screen: a new-animal panel and a bonus-score panel, each with a
// video button (a rewarded placement) and a close button (an interstitial placement), and the pool
// of ten flying bombs that hand out bombs for the bomb item. Nothing in the game opens it; the
// developer tools and the headless driver do, through `OpenPopup`.
#pragma once

#include "Script/UI/PopAnimator.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameTime.h"

#include <functional>
#include <string>
#include <vector>

namespace mb::ui {
class Image;
class Text;
}

class CS_UI_FlyingBombToButton;

/// The animator on each panel: "Start" pops the panel's card in; any other state name is
/// ignored. Runs on real time, so a panel opened while the game stands still still opens.
class NewAnimalAnimator : public PopAnimator {
public:
    static constexpr double kStartSeconds = 0.3;
    NewAnimalAnimator() : PopAnimator("NewAnimalAnimator", "Start", kStartSeconds, Clock::Real) {}

protected:
    float ScaleAt(double t) const override;
    bool AppliesAtStart() const override { return true; }   // no frame of the card at full size
};

class CS_UI_NewAnimal : public mb::engine::Component {
public:
    using ObjectTemplate = std::function<mb::engine::Object*(mb::engine::Object* parent)>;
    static constexpr int kPoolSize = 10;
    /// Game-clock seconds a video-button press must follow the last accepted one.
    static constexpr double kAdsButtonInterval = 5;

    /// The live popup, set at creation.
    static mb::engine::Ref<CS_UI_NewAnimal> instance;

    // Scene data (set by the game scene's builder) and code state, in declared order.
    /// Title of the bonus-score panel, showing the bonus amount.
    mb::ui::Text* text_Bonus_Score_Title = nullptr;
    /// Reward text of the new-animal panel.
    mb::ui::Text* text_Reward_Script_Ads_Dragon = nullptr;
    /// Reward text of the bonus-score panel.
    mb::ui::Text* text_Reward_Script_Ads_Score = nullptr;
    mb::engine::Ref<mb::engine::Object> panel_Reward_Dragon;
    mb::engine::Ref<mb::engine::Object> panel_Reward_Score;
    /// Shown after the new-animal reward.
    mb::engine::Ref<mb::engine::Object> popup_Reward_Score;
    mb::engine::Ref<mb::engine::Object> button_Close_Dragon;
    mb::engine::Ref<mb::engine::Object> button_Close_Score;
    /// Caption of the video button, written for whichever panel opens.
    mb::ui::Text* text_Button_Ads = nullptr;
    /// Caption of the close button, written for whichever panel opens.
    mb::ui::Text* text_Button_Close = nullptr;
    /// Builds one flying bomb (an image with a CS_UI_FlyingBombToButton) under `parent`.
    ObjectTemplate prf_FlyingBomb;
    /// The flying bombs, built when the popup starts, in creation order.
    std::vector<CS_UI_FlyingBombToButton*> pool_FlyingBomb;
    /// The pool entry used next.
    int index_Pool_FlyingBomb = 0;
    /// Where every flying bomb lands: an image on the bomb button.
    mb::ui::Image* flyingTargetImage = nullptr;
    NewAnimalAnimator* anim_Dragon = nullptr;
    NewAnimalAnimator* anim_Score = nullptr;
    /// Game clock of the last accepted video-button press.
    mb::GameTime lastAdsButtonClickedTime;

    /// Opens the new-animal panel, or the bonus-score panel with the bonus of `level` (0 to 12;
    /// any other level keeps the title it had).
    void OpenPopup(int level, bool isNewAnimal);
    /// The video buttons: 0 the bonus-score panel ("Bonus_1"), 1 the new-animal panel ("Bonus_2").
    /// Ignored entirely within 5 s of game clock of the last accepted press (and below 5 s).
    void ClickAds(int type);
    /// The close buttons: 0 the bonus-score panel ("Bonus_Bomb"), 1 the new-animal panel ("Continue").
    void ClickClose(int type);
    /// The reward of a watched video: 0 two flying bombs, 1 the reward popup over a paused game.
    void AfterAds(int type);
    /// The "Bonus_Bomb" placement's continuation: one flying bomb.
    void AfterAds_Bonus_Bomb();
    /// Launches the next pool entry after `delay` (plus the flight's own second), wrapping at ten.
    void ShowFlyingBomb(float delay);

protected:
    void Awake() override;
    void Start() override;

private:
    void Pause();
};
