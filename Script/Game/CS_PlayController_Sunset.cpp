// The sunset phase and the rank bar. The sunset is the crisis look of a game that has come close
// to the danger line: crisis music, a 2 s cross-fade of the background, box and frame into their
// sunset twins with the HUD overlays fading in, then the danger line blinking until the game-over
// panel shows. The rank bar glides every frame towards the running score's share of the top score
// and writes the share still to beat into its label.
#include "Script/Game/CS_PlayController.h"

#include "Script/CS_FirebaseController.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/UI/InGame/CS_UI_PercentRanking.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>

using namespace mb;
using mb::engine::Time;

namespace {

constexpr double kFadeSeconds = 2;
constexpr double kBlinkInSeconds = 0.1;
constexpr double kBlinkOutSeconds = 0.9;

template <class C>
void Show(C* component) {
    if (component) component->gameObject()->SetActive(true);
}

template <class C>
void Paint(C* component, float alpha) {
    if (component) component->color = Color{1, 1, 1, alpha};
}

// The HUD backgrounds and captions that turn white and fade in with the sunset sprites.
void PaintHud(CS_PlayController& pc, float alpha) {
    Paint(pc.image_Pause_Button_Sunset, alpha);
    Paint(pc.image_BestScore_Bg, alpha);
    Paint(pc.image_NextFruit_Bg, alpha);
    Paint(pc.tmp_NextFruit_Next, alpha);
    Paint(pc.tmp_Score, alpha);
    Paint(pc.image_SkinToggle_Bg, alpha);
    Paint(pc.image_SkinToggle_0, alpha);
    Paint(pc.image_SkinToggle_1, alpha);
}

ui::Slider* SliderOf(const engine::Ref<engine::Object>& o) { return o ? o->GetComponent<ui::Slider>() : nullptr; }

// Elapsed game time is kept in exact ticks, so a fade of n frames of 1/60 s ends on its n-th
// frame instead of one frame late from rounding.
GameTime FrameStep() { return GameTime::FromSeconds(Time::deltaTime()); }

float Share(GameTime elapsed, double seconds) { return static_cast<float>(elapsed.Seconds() / seconds); }

// The sequence belongs to the controller (started by it, ended with it), so `pc` outlives it.
engine::Sequence CRT_ChangeToSunset(CS_PlayController& pc) {
    // The crisis clip stays on the music source even with music off, which is what keeps the
    // contact rule from starting this a second time.
    if (CS_Sound_Controller* sound = CS_Sound_Controller::Sound_Controller.get()) {
        CS_PlayController* holder = CS_PlayController::PlayController.get();
        sound->PlayBgm(holder ? holder->bgm_InGamePlay_Crisis : pc.bgm_InGamePlay_Crisis);
    }

    Show(pc.sr_Bg_Sunset);
    Show(pc.sr_Box_Sunset);
    Show(pc.sr_BoxFrame_Sunset);
    Show(pc.image_Pause_Button_Sunset);
    Show(pc.image_SkinToggle_Bg);
    Show(pc.image_SkinToggle_0);
    Show(pc.image_SkinToggle_1);

    const GameTime fade = GameTime::FromSeconds(kFadeSeconds);
    for (GameTime elapsed; elapsed < fade; elapsed += FrameStep()) {
        const float a = Share(elapsed, kFadeSeconds);
        Paint(pc.sr_Bg_Sunset, a);
        Paint(pc.sr_Box_Sunset, a);
        Paint(pc.sr_BoxFrame_Sunset, a);
        Paint(pc.sr_BoxFrame, 1 - a);
        Paint(pc.sr_Box, 1 - a);
        PaintHud(pc, a);
        co_await engine::WaitForEndOfFrame{};
    }
    Paint(pc.sr_Bg_Sunset, 1);
    Paint(pc.sr_Box_Sunset, 1);
    if (pc.sr_BoxFrame) pc.sr_BoxFrame->gameObject()->SetActive(false);
    if (pc.sr_Box) pc.sr_Box->gameObject()->SetActive(false);
    Paint(pc.sr_BoxFrame_Sunset, 1);
    PaintHud(pc, 1);

    Show(pc.gameOverLine);
    // The bomb button's "NoticeForUse" animation belongs here; the engine has no animator yet,
    // so the button keeps its still look.

    // The blink; a game over is looked at only between cycles, so the cycle under way finishes.
    const GameTime blinkIn = GameTime::FromSeconds(kBlinkInSeconds);
    const GameTime blinkOut = GameTime::FromSeconds(kBlinkOutSeconds);
    while (!(pc.panel_GameOver && pc.panel_GameOver->activeSelf())) {
        for (GameTime elapsed; elapsed < blinkIn; elapsed += FrameStep()) {
            Paint(pc.gameOverLine, Share(elapsed, kBlinkInSeconds));
            co_await engine::WaitForEndOfFrame{};
        }
        for (GameTime elapsed; elapsed < blinkOut; elapsed += FrameStep()) {
            Paint(pc.gameOverLine, 1 - Share(elapsed, kBlinkOutSeconds));
            co_await engine::WaitForEndOfFrame{};
        }
    }
}

} // namespace

void CS_PlayController::ChangeToSunset() { StartSequence("CRT_ChangeToSunset", CRT_ChangeToSunset(*this)); }

void CS_PlayController::SetUpRankBar() {
    const CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get();
    const int32_t top = backend ? backend->Top1ScoreAtPlayStart : 0;
    if (top < 1) return;   // the bar stays hidden for the whole game
    if (ui::Slider* best = SliderOf(slider_Rank))
        best->SetValue(static_cast<float>(backend->ScoreAtPlayStart.Score) / static_cast<float>(top));
    if (ui::Slider* running = SliderOf(slider_Rank_2)) running->SetValue(0);
}

void CS_PlayController::Update() {
    if (!slider_Rank || !slider_Rank->activeSelf()) return;
    ui::Slider* running = SliderOf(slider_Rank_2);
    const CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get();
    const int32_t top = backend ? backend->Top1ScoreAtPlayStart : 0;
    if (!running || top < 1) return;

    const float v = running->value();
    const float target = static_cast<float>(Score) / static_cast<float>(top);
    const float f = std::clamp(static_cast<float>(3 * Time::deltaTime()), 0.0f, 1.0f);
    running->SetValue(v + (target - v) * f);
    const int n = static_cast<int>((1 - running->value()) * 100);
    if (PercentRanking) PercentRanking->Refresh(n);
}
