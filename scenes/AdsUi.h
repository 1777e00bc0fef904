// The ad wrapper stand-in's rewarded video panel in the master user interface: a full-screen
// "video" with its countdown and a close button, above everything else, hidden until a video
// plays. The stand-in runner that shows it is attached to the panel's sibling.
#pragma once

#include "platform/engine/Object.h"

/// Builds the panel `panel_RewardedVideo` (countdown `text_RewardedVideoCountdown`, button
/// `Click_CloseRewardedVideo`) on `canvas` and the runner `SdkStandIns` that drives it.
void BuildAdsUi(mb::engine::Scene& scene, mb::engine::Object* canvas);
