// The ads manager of the master scene: the ad wrapper's start (the second link of the
// outside-SDK chain, after the social SDK), the placements and their continuations, the banner
// hooks, and the report of every paid impression to the three outside services.
// No interstitial is ever shown: an interstitial request runs its placement's continuation at
// the end of the same frame. No banner is ever shown either.
#pragma once

#include "platform/engine/Component.h"

#include <mutex>
#include <string>

namespace mb::sdk { struct AdInfo; }

class CS_AdsController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_AdsController> AdsController;

    /// The rewarded wait: how long a request waits for a video, seconds of game time.
    static constexpr double kRewardWaitSeconds = 10;
    static constexpr double kRewardPollSeconds = 0.1;

    /// A placement is running; while it is set, loss of focus does not pause.
    bool b_AdsPlaying = false;
    /// The called type of the current or last placement; empty until the first one.
    /// Write it only through a placement request (the revenue report reads a copy of it).
    std::string string_AdsCalledType;

    /// Requests an interstitial placement: game time runs and audio pauses now; the loading
    /// panel is hidden, the continuation runs and the saved ad flag is cleared at the end of
    /// this frame. Main thread.
    void ShowAds(const std::string& s_CalledType);
    /// Requests a rewarded placement: a video when one comes within 10 s of game time, the
    /// reward without one when none comes, "NetworkError" offline. Main thread.
    void ShowRewardAds(const std::string& s_CalledType);
    /// Starts the reward continuation for the stored called type. Main thread.
    void AfterRewardAds();
    /// The banner request; shows nothing.
    void ShowBanner();
    /// Hides the ad wrapper's banner and, when a game scene is loaded, the play screen's banner
    /// close button.
    void HideBanner();
    /// Opens the mediation debugger (developer tools).
    void ShowMaxDebugger();
    /// Starts the ad wrapper; its initialised event leads on to the backend and attribution.
    /// Called once, by the social SDK's controller. Main thread.
    void Init();

    /// Reports one paid impression to analytics, attribution and the ad-revenue records.
    /// `adUnitId` is not used. Any thread: touches no scene object.
    static void Log_AdRevenuePaidEvent(const std::string& adUnitId, const mb::sdk::AdInfo& adInfo);
    /// The called type as the revenue report sees it. Any thread.
    static std::string CalledTypeSnapshot();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend struct AdsControllerProbe;

    /// The ad wrapper is up: the interstitial-clicked handler, the backend, attribution.
    void OnInitialized();
    /// Ends the running interstitial; a second notice for the same placement does nothing.
    void AfterInterstitialClosed();
    void onInterstitialClicked();
    mb::engine::Sequence CRT_AfterInterstitialClosed();
    void RunInterstitialContinuation(const std::string& calledType);
    mb::engine::Sequence CRT_ShowRewardAds();
    /// The rewarded video closed; `completed` when it was watched to its end.
    void CompleteMethod(bool completed);
    mb::engine::Sequence CRT_AfterRewardAds();
    mb::engine::Sequence CRT_BombGainMessage();
    void StoreCalledType(const std::string& type);

    static std::mutex calledTypeMutex_;
    static std::string calledTypeSnapshot_;
};
