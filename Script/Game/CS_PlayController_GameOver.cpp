// The game-over chain: GameOver freezes the board, counts the game and sends its events, then
// the screenshot, the failure haptic, the iris closing on the losing piece, a 1 s wait and the
// "GameOver" placement follow; the placement's continuation hands over to the record check,
// whose end fills and shows the game-over panel. Each game runs the chain once: the stage it
// has reached is kept in gameOverStage, and a second GameOver while it runs is ignored.
#include "Script/Game/CS_PlayController.h"

#include "Script/CS_AdsController.h"
#include "Script/CS_FirebaseController.h"
#include "Script/CS_GameInstance.h"
#include "Script/CS_VibrationController.h"
#include "Script/Game/CS_Bubble.h"
#include "Script/Game/CS_Sound_Controller.h"
#include "Script/LocalizedText.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "Script/UI/AskReview/CS_AskReivew.h"
#include "Script/UI/CS_UI_GameOver.h"
#include "Script/UI/InGame/CS_UI_PercentRanking.h"
#include "Script/UI/InGame/CS_UI_Share.h"
#include "Script/UI/InGame/CS_UI_UseItem.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/sdk/Attribution.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <array>
#include <cstdio>

using namespace mb;
using namespace mb::engine;

namespace {

// The score thresholds reported once per device to the attribution service's cost tracking.
constexpr std::array<int, 9> kCpaThresholds = {5000, 7500, 10000, 12500, 15000, 17500, 20000, 25000, 30000};

// A game-over event goes to analytics first, then to attribution, under the same name.
void SendGameOverEvent(const std::string& name) {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->EventLog_WithName(name);
    if (CS_AppsFlyerControeller::instance) CS_AppsFlyerControeller::instance->SendEventWithName(name);
}

std::string PlayEventName(int playCount) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", playCount);
    return std::string("play_") + digits;
}

std::string Fill(std::string pattern, std::initializer_list<std::string> args) {
    return FormatText(pattern, std::vector<std::string>(args));
}

void SetActive(const Ref<Object>& object, bool active) {
    if (object) object->SetActive(active);
}

} // namespace

void CS_PlayController::GameOver() {
    if (panel_GameOver && panel_GameOver->activeSelf()) return;
    if (gameOverStage != kPlaying) {
        log::Info("GameOver ignored: the game-over chain already runs");
        return;
    }
    gameOverStage = kFrozen;
    // An open bomb page closes (its selection with it) before the board freezes.
    if (CS_UI_UseItem* item = CS_UI_UseItem::instance.get(); item && item->PageOpen()) item->Close_ItemPage();

    if (!DeadBubble) DeadBubble = CurrentBubble;
    SetActive(panel_CloseBanner, false);

    if (CS_Sound_Controller* sound = CS_Sound_Controller::Sound_Controller.get()) {
        sound->StopBgm();
        sound->playSE(se_GameOver);
    }

    if (CurrentBubble) {
        CurrentBubble->gameObject()->SetActive(false);
        CurrentBubble = nullptr;
    }
    if (nextBubble) {
        nextBubble->gameObject()->SetActive(false);
        nextBubble = nullptr;
    }

    for (CS_Bubble* bubble : list_Active_Bubbles) {
        if (!bubble || !bubble->rb) continue;
        bubble->rb->SetBodyType(physics::RigidbodyType2D::Kinematic);
        bubble->rb->SetVelocity({0, 0});
        bubble->rb->SetAngularVelocity(0);
    }

    // The held piece was hidden above; when it is also the losing piece it keeps its face.
    if (DeadBubble) DeadBubble->ShowShockedImage();

    {
        sdk::Attribution airbridge("Airbridge", device::Device::Current().DataFolder());
        // Both attributes are integers on the service's side, so they go out as numbers.
        airbridge.SendEventWithAttributes("airbridge.achieveLevel",
                                          {{"score", std::int64_t{Score}}, {"noads", std::int64_t{1}}});
    }

    if (CS_GameInstance* root = CS_GameInstance::GameInstance.get()) {
        UserData_Common& record = root->save_Common;

        record.PlayCount += 1;
        if (std::find(log_Preset_PlayCount.begin(), log_Preset_PlayCount.end(), record.PlayCount) != log_Preset_PlayCount.end()) {
            const std::string name = PlayEventName(record.PlayCount);
            SendGameOverEvent(name);
            log::Info("Log : " + name);
        }

        // Score milestones: from the one after the last sent, while the score reaches them. A
        // stored value that is not in the list starts again at the first entry.
        const std::vector<int>& presets = log_Preset_Score;
        const auto found = std::find(presets.begin(), presets.end(), record.loged_BestScore);
        const int first = found == presets.end() ? 0 : static_cast<int>(found - presets.begin()) + 1;
        log::Info(Fill("index_LastScorePreset = {0} , loged_BestScore = {1}",
                       {std::to_string(first - 1), std::to_string(record.loged_BestScore)}));
        int last = -1;
        for (int i = first; i < static_cast<int>(presets.size()); ++i) {
            if (Score < presets[i]) break;
            log::Info(Fill("Score : {0} >= log_Preset_Score[{1}] : {2}",
                           {std::to_string(Score), std::to_string(i), std::to_string(presets[i])}));
            last = i;
        }
        for (int i = first; i <= last; ++i) {
            const std::string name = "score_" + std::to_string(presets[i]);
            SendGameOverEvent(name);
            log::Info("Log : " + name);
        }
        if (last >= 0) record.loged_BestScore = presets[last];

        const int sentCpa = record.loged_BestScore_CPA;
        for (int threshold : kCpaThresholds) {
            if (threshold <= sentCpa || threshold > Score) continue;
            SendGameOverEvent("score_" + std::to_string(threshold) + "_CPA");
            log::Info("log Score For CPA : " + std::to_string(threshold));
            record.loged_BestScore_CPA = threshold;
        }

        root->Save_Common_F();
    } else {
        log::Error("GameOver: no application root; the game is not counted");
    }

    SetActive(panel_Main, false);
    SetActive(go_Panel_Cheat, false);

    // The capture is taken at the end of this frame, so it shows the frozen board without the
    // held piece and the play controls.
    if (UI_Share) {
        UI_Share->TakeScreenshot();
    } else {
        log::Warning("GameOver: no screenshot view; the chain goes on without a picture");
        GameOver_AfterScreenshot();
    }
}

void CS_PlayController::GameOver_AfterScreenshot() {
    StartSequence("CRT_GameOver_AfterScreenShot", CRT_GameOver_AfterScreenShot());
}

Sequence CS_PlayController::CRT_GameOver_AfterScreenShot() {
    gameOverStage = kIris;
    if (CS_VibrationController::instance) CS_VibrationController::instance->Vibration(haptics::Preset::Failure);

    // Without a losing piece (a developer quit before the first deal) there is no point to
    // close on: the iris stays hidden, but the chain keeps its timing.
    ui::RectTransform* iris = rect_CircleMask ? rect_CircleMask->GetComponent<ui::RectTransform>() : nullptr;
    const bool closeIris = iris && DeadBubble && mainCamera;
    if (closeIris) {
        const Vec3 point = mainCamera->WorldToScreenPoint(DeadBubble->gameObject()->position());
        rect_CircleMask->SetActive(true);
        iris->SetScreenPosition(point.xy());
    }

    // Game time in exact ticks, so that 1 s of 1/60 s frames is exactly 60 passes.
    const GameTime duration = GameTime::FromSeconds(1);
    GameTime elapsed;
    while (elapsed < duration) {
        const float scale = static_cast<float>(1.5 * (duration.Seconds() + 0.01) / (elapsed.Seconds() + 0.01));
        if (closeIris) rect_CircleMask->transform().localScale = {scale, scale, 1};
        elapsed += GameTime::FromSeconds(Time::deltaTime());
        co_await WaitForEndOfFrame{};
    }
    if (closeIris) rect_CircleMask->transform().localScale = {1.5f, 1.5f, 1};

    gameOverStage = kWaitBeforeAds;
    co_await WaitForSeconds{1};

    gameOverStage = kRecordCheck;
    if (CS_AdsController::AdsController)
        CS_AdsController::AdsController->ShowAds("GameOver");
    else
        log::Error("GameOver: no ads controller; the \"GameOver\" placement cannot run");
}

void CS_PlayController::GameOver_AfterAds() {
    if (CS_FirebaseController::FirebaseController) CS_FirebaseController::FirebaseController->NewRecordCheck();
}

void CS_PlayController::GameOver_AfterNewRecordCheck() {
    const std::string fmt = GetLocalizedText("BeatUserPercent");
    CS_FirebaseController* backend = CS_FirebaseController::FirebaseController.get();
    const int32_t topAtStart = backend ? backend->Top1ScoreAtPlayStart : 0;
    log::Info("CS_FirebaseController.FirebaseController.RankinfoAtPlayEnd.Top1Score = " + std::to_string(topAtStart));

    int32_t top = topAtStart;
    if (top < Score) {
        top = Score;
        if (backend) backend->Top1ScoreAtPlayStart = Score;
    }
    const int32_t best = backend ? backend->ScoreAtPlayStart.Score : 0;

    // A top score of 0 comes only with a score of 0: the shares are 0 then, never 0 / 0.
    auto share = [top](int32_t value) { return top > 0 ? static_cast<float>(value) / static_cast<float>(top) : 0.0f; };
    const float r = share(Score);

    if (UI_GameOver) {
        CS_UI_GameOver& view = *UI_GameOver;
        if (view.text_Score) view.text_Score->text = std::to_string(Score);
        const bool newRecord = Score > best;
        if (view.text_HighScore) view.text_HighScore->text = std::to_string(newRecord ? Score : best);
        CS_UI_GameOver::SetBar(view.slider_Last, newRecord ? r : share(best));
        if (view.text_BeatUserPercent)
            view.text_BeatUserPercent->text = FormatText(fmt, {std::to_string(static_cast<int>(r * 100))});
        if (view.percentRanking) view.percentRanking->Refresh(0);
        CS_UI_GameOver::SetBar(view.slider_Currnet, r);
        SetActive(view.panel_NewRecord, newRecord);
        SetActive(view.go_Score_Title, !newRecord);
        SetActive(view.go_Button_Retry_Wide, true);
        SetActive(view.go_Button_Retry, false);
    } else {
        log::Warning("GameOver: no game-over view to fill");
    }

    if (CS_GameInstance::GameInstance && CS_GameInstance::GameInstance->save_Common.PlayCount == 3) ShowRatePopup();

    SetActive(panel_GameOver, true);
    gameOverStage = kPanelShown;
}

void CS_PlayController::ShowRatePopup() {
    if (askReivewPopup) askReivewPopup->gameObject()->SetActive(true);
}

void CS_PlayController::PopupClosed(RatePopupResult result, const std::string& message) {
    log::Info("PopupClosed : " + message);
    if (result == RatePopupResult::Postponed) return;
    CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!root) return;
    root->save_Common.AppReviewed = true;
    root->Save_Common_F();
}
