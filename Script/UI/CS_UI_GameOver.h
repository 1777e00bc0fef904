// The game-over panel's view: the score, the best score, the share of the top score as a text and
// two bars, the new-record view and the retry buttons. It sits on the object of the play
// controller's panel_GameOver, so it is active exactly while the panel shows; the play
// controller fills it at the end of the game-over chain.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

namespace mb::ui {
class Slider;
class Text;
}
class CS_UI_PercentRanking;

/// The banner's animation player as far as the panel drives it: what track 0 plays.
struct BannerAnimation {
    std::string track0;
    bool loop = false;
};

class CS_UI_GameOver : public mb::engine::Component {
public:
    mb::ui::Text* text_Score = nullptr;
    mb::ui::Text* text_HighScore = nullptr;
    mb::ui::Text* text_BeatUserPercent = nullptr;
    // The two bars, each a share of the top score from 0 to 1: the best score, and this game.
    mb::ui::Slider* slider_Last = nullptr;
    mb::ui::Slider* slider_Currnet = nullptr;
    CS_UI_PercentRanking* percentRanking = nullptr;
    mb::engine::Ref<mb::engine::Object> panel_NewRecord;
    mb::engine::Ref<mb::engine::Object> go_Score_Title;
    mb::engine::Ref<mb::engine::Object> go_Button_Retry;
    mb::engine::Ref<mb::engine::Object> go_Button_Retry_Wide;
    /// The promotional banner on the panel.
    BannerAnimation skAnim_Banner;

    /// Plays the banner's "play" on track 0, looping, replacing what the track played. Main thread.
    void AnimationStart();
    /// Bound to the banner: opens the promotional link of the settings ("links.promoUrl").
    void Click_Banner();

    /// A bar's value as a slider takes it: clamped to 0..1 (NaN reads as 0).
    static float SliderValue(float value);
    /// Sets a bar (when there is one) to `value`, clamped as SliderValue does.
    static void SetBar(mb::ui::Slider* bar, float value);
    /// A bar's value, 0 without a bar.
    static float BarValue(const mb::ui::Slider* bar);
};
