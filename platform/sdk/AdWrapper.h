// The ad wrapper's stand-in over the mediation service: initialise (with an initialised event),
// an interstitial-clicked event, rewarded videos (availability, show with a completion), banner
// hide, the mediation debugger, the configuration's country code, and paid-impression reports.
// Every call is recorded as a JSON line in "max_events.jsonl" in the data folder.
//
// The initialised event, the interstitial-clicked event and the rewarded completion arrive on
// the main thread, in a later frame than their cause (through the main-thread queue). Only the
// paid-impression report runs on a worker thread of its own.
//
// The rewarded "video" is a countdown that the runner's panel shows; settings under "sdk":
// "maxSdkKey", "adUnits.rewarded", "adUnits.interstitial", "adUnits.banner" (texts, never
// logged), "countryCode" (default "US"), "mediation.neverInitialize" (true: the initialised event
// never comes), "rewarded.videoSeconds" (default 5), "rewarded.loadSeconds" (seconds from the
// start or the last show until a load attempt ends, default 2), "rewarded.fillRate" (chance that
// an attempt brings a video, 0 to 1, default 1), "rewarded.revenue" (US dollars per impression,
// default 0.015), "rewarded.network" (the serving network's name, default "StandInNetwork").
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace mb::sdk {

class EventLog;

/// An impression's details as the mediation service hands them over.
struct AdInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;
    std::string CreativeIdentifier;
    double Revenue = 0;
};

class AdWrapper {
public:
    static constexpr const char* kFileName = "max_events.jsonl";
    /// The shortest and longest video the settings may ask for.
    static constexpr double kMinVideoSeconds = 0.5;
    static constexpr double kMaxVideoSeconds = 600;

    /// Called for every paid impression with its ad unit id and details; on a worker thread.
    using RevenuePaidHandler = std::function<void(const std::string& adUnitId, const AdInfo& info)>;

    /// The run's wrapper. Main thread.
    static AdWrapper& Current();
    /// The run's wrapper when one was made, else nullptr. Main thread.
    static AdWrapper* IfExists();
    /// Forgets the run: waits for running reports, drops handlers and state; the next run reads
    /// the settings again. Main thread.
    static void ResetForRun();
    ~AdWrapper();

    void AddInitializedHandler(std::function<void()> handler);
    /// Starts the mediation service; the initialised event follows in a later frame (never
    /// with "mediation.neverInitialize"). `completion` runs right after the event's handlers.
    void Initialize(std::function<void()> completion = {});
    bool IsInitialized() const { return initialized_; }
    void AddInterstitialClickedHandler(std::function<void()> handler);
    /// Sets the one receiver of paid-impression reports. Any thread.
    void SetRevenuePaidHandler(RevenuePaidHandler handler);

    /// Whether a rewarded video is loaded and can be shown now.
    bool IsRewardedVideoAvailable() const;
    /// Shows the loaded video; `completion(completed)` comes once, on the main thread, when it
    /// closes: true when watched to its end, false when closed early (or when none was loaded).
    void ShowRewardedVideo(std::function<void(bool completed)> completion);
    void HideBanner();
    void ShowMediationDebugger();
    /// The country code of the mediation service's configuration for this device.
    std::string CountryCode() const { return countryCode_; }

    // The stand-in's own controls (the runner's panel, the driver, tests).
    /// Forces rewarded availability on or off; nullopt goes back to the settings' loading.
    void SetVideoAvailable(std::optional<bool> available);
    /// true: the initialised event never comes (a later Initialize is ignored too).
    void SetNeverInitialize(bool never) { neverInitialize_ = never; }
    bool VideoShowing() const { return showing_; }
    double VideoSecondsLeft() const { return secondsLeft_; }
    /// The player watched to the end / closed the video early. No effect when none shows.
    void FinishVideo();
    void CloseVideo();
    /// Raises the interstitial-clicked event (no interstitial is ever shown; tests and driver).
    void RaiseInterstitialClicked();
    /// Advances the video's countdown and the loading by `seconds` of real time. Main thread.
    void Update(double seconds);
    /// Hands a paid impression to the revenue receiver on a worker thread; one without details
    /// is dropped, as the wrapper drops it. Any thread.
    void ReportPaidImpression(const std::string& adUnitId, std::optional<AdInfo> info);
    /// Waits until every report handed over so far has run. Main thread.
    void WaitForReports();

private:
    AdWrapper();
    void Record(const std::string& call);
    void CloseWith(bool completed);
    void StartLoading();

    bool initialized_ = false;
    bool initializeRequested_ = false;
    bool neverInitialize_ = false;
    std::vector<std::function<void()>> initializedHandlers_;
    std::vector<std::function<void()>> clickedHandlers_;
    std::optional<bool> forcedAvailable_;
    bool loaded_ = false;
    double loadElapsed_ = 0;
    bool showing_ = false;
    double secondsLeft_ = 0;
    std::function<void(bool)> completion_;

    double videoSeconds_ = 5;
    double loadSeconds_ = 2;
    double fillRate_ = 1;
    double revenue_ = 0.015;
    std::string network_;
    std::string countryCode_;
    std::string rewardedUnit_;
    std::mt19937 random_{1};

    std::mutex revenueMutex_;
    RevenuePaidHandler revenueHandler_;
    std::vector<std::thread> reports_;
    std::unique_ptr<EventLog> log_;
};

} // namespace mb::sdk
