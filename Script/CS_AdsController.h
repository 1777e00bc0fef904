// The ads manager of the master scene: placements and their continuations, and the banner hooks.
#pragma once

#include "platform/engine/Component.h"

#include <string>

class CS_AdsController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_AdsController> AdsController;

    bool b_AdsPlaying = false;

    /// Requests an interstitial placement; its continuation runs at the end of this frame.
    void ShowAds(const std::string& placement);
    /// Requests a rewarded placement.
    void ShowRewardAds(const std::string& placement);
    /// Shows no banner.
    void ShowBanner();
    /// Hides the banner and the play screen's banner close button.
    void HideBanner();

protected:
    void Awake() override;
};
