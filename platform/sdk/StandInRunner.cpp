// Callbacks are drained before the countdown runs, so a completion posted by this frame's
// countdown reaches the game in the next frame, as the real SDK's would.
#include "platform/sdk/StandInRunner.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/sdk/AdWrapper.h"
#include "platform/sdk/FacebookSdk.h"
#include "platform/sdk/MainThreadQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <cmath>

namespace mb::sdk {

void StandInRunner::Awake() {
    if (Click_CloseRewardedVideo) Click_CloseRewardedVideo->onClick = [] { AdWrapper::Current().CloseVideo(); };
    Refresh();
}

void StandInRunner::Update() {
    DrainMainThreadQueue();
    AdWrapper::Current().Update(engine::Time::unscaledDeltaTime());
    Refresh();
}

void StandInRunner::Refresh() {
    const AdWrapper& ads = AdWrapper::Current();
    if (panel_RewardedVideo && panel_RewardedVideo->activeSelf() != ads.VideoShowing())
        panel_RewardedVideo->SetActive(ads.VideoShowing());
    if (text_RewardedVideoCountdown && ads.VideoShowing()) {
        const int left = static_cast<int>(std::ceil(ads.VideoSecondsLeft() - 1e-9));
        text_RewardedVideoCountdown->text = std::to_string(left > 0 ? left : 0);
    }
}

// The end of the master scene is the end of a run: nothing of it carries over to the next
// one (tests run several in one process).
void StandInRunner::OnDestroy() {
    AdWrapper::ResetForRun();
    FacebookSdk::ResetForRun();
}

} // namespace mb::sdk
