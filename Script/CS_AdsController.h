// The ads manager of the master scene: placements and their continuations, and the banner hooks.
// No interstitial is ever shown: an interstitial request runs its placement's continuation at
// the end of the same frame. No banner is ever shown either.
#pragma once

#include "platform/engine/Component.h"

#include <string>

class CS_AdsController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_AdsController> AdsController;

    /// A placement is running; while it is set, loss of focus does not pause.
    bool b_AdsPlaying = false;
    /// The called type of the current or last placement; empty until the first one.
    std::string string_AdsCalledType;

    /// Requests an interstitial placement: game time runs and audio pauses now; the loading
    /// panel is hidden, the continuation runs and the saved ad flag is cleared at the end of
    /// this frame. Main thread.
    void ShowAds(const std::string& s_CalledType);
    /// Requests a rewarded placement.
    void ShowRewardAds(const std::string& placement);
    /// The banner request; shows nothing.
    void ShowBanner();
    /// Hides the banner and, when a game scene is loaded, the play screen's banner close button.
    void HideBanner();
    /// Starts the ad service; its initialised notice leads on to the backend's start.
    void Init();

protected:
    void Awake() override;
    void Start() override;

private:
    /// The ad service is up: the backend starts.
    void OnInitialized();
    mb::engine::Sequence CRT_InitializedNotice();
    /// Ends the running interstitial; a second notice for the same placement does nothing.
    void AfterInterstitialClosed();
    mb::engine::Sequence CRT_AfterInterstitialClosed();
    void RunInterstitialContinuation(const std::string& calledType);
};
