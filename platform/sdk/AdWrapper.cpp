// The mediation stand-in. Availability follows a small load cycle: starting at initialisation
// and again after each show, a load attempt takes "rewarded.loadSeconds" and brings a video
// with the chance "rewarded.fillRate" (drawn from a fixed seed, so runs repeat); a failed
// attempt starts the next one. The driver can force availability either way.
#include "platform/sdk/AdWrapper.h"

#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/MainThreadQueue.h"
#include "platform/settings/Settings.h"

#include <cmath>

namespace mb::sdk {
namespace {

std::unique_ptr<AdWrapper>& Slot() {
    static std::unique_ptr<AdWrapper> wrapper;
    return wrapper;
}

// A number setting inside [min, max]; anything else keeps the default with one warning.
double Checked(const settings::Settings& s, const char* path, double fallback, double min, double max) {
    if (!s.Has(path)) return fallback;
    const double value = s.GetDouble(path, std::nan(""));
    if (std::isfinite(value) && value >= min && value <= max) return value;
    log::Warning(std::string("settings: ") + path + " refused (not a number from " + std::to_string(min) + " to " +
                 std::to_string(max) + "); the stand-in ad service keeps " + std::to_string(fallback));
    return fallback;
}

} // namespace

AdWrapper& AdWrapper::Current() {
    if (!Slot()) Slot().reset(new AdWrapper());
    return *Slot();
}

AdWrapper* AdWrapper::IfExists() { return Slot().get(); }

void AdWrapper::ResetForRun() {
    ClearMainThreadQueue();
    // Reports still running read the wrapper (its country code): let them end first.
    if (Slot()) Slot()->WaitForReports();
    Slot().reset();
}

AdWrapper::AdWrapper() {
    const settings::Settings& s = settings::Settings::Current();
    neverInitialize_ = s.GetBool("sdk.mediation.neverInitialize", false);
    videoSeconds_ = Checked(s, "sdk.rewarded.videoSeconds", 5, kMinVideoSeconds, kMaxVideoSeconds);
    loadSeconds_ = Checked(s, "sdk.rewarded.loadSeconds", 2, 0, 3600);
    fillRate_ = Checked(s, "sdk.rewarded.fillRate", 1, 0, 1);
    revenue_ = Checked(s, "sdk.rewarded.revenue", 0.015, 0, 1000);
    network_ = s.GetString("sdk.rewarded.network", "StandInNetwork");
    countryCode_ = s.GetString("sdk.countryCode", "US");
    rewardedUnit_ = s.GetString("sdk.adUnits.rewarded");
    log_ = std::make_unique<EventLog>(device::Device::Current().DataFolder() / kFileName);
}

AdWrapper::~AdWrapper() { WaitForReports(); }

void AdWrapper::Record(const std::string& call) { log_->Append({{"call", call}}); }

void AdWrapper::AddInitializedHandler(std::function<void()> handler) { initializedHandlers_.push_back(std::move(handler)); }

void AdWrapper::Initialize(std::function<void()> completion) {
    const settings::Settings& s = settings::Settings::Current();
    log_->Append({{"call", "initialize"}, {"sdkKeySet", !s.GetString("sdk.maxSdkKey").empty()}});
    if (initializeRequested_ || neverInitialize_) return;
    initializeRequested_ = true;
    PostToMainThread([this, completion = std::move(completion)] {
        if (neverInitialize_) return;
        initialized_ = true;
        StartLoading();
        Record("initialized");
        // Handlers added by a handler run from the next raise on, as with a real event.
        const std::vector<std::function<void()>> handlers = initializedHandlers_;
        for (const auto& handler : handlers) handler();
        if (completion) completion();
    });
}

void AdWrapper::AddInterstitialClickedHandler(std::function<void()> handler) { clickedHandlers_.push_back(std::move(handler)); }

void AdWrapper::RaiseInterstitialClicked() {
    PostToMainThread([this] {
        const std::vector<std::function<void()>> handlers = clickedHandlers_;
        for (const auto& handler : handlers) handler();
    });
}

void AdWrapper::SetRevenuePaidHandler(RevenuePaidHandler handler) {
    std::lock_guard lock(revenueMutex_);
    revenueHandler_ = std::move(handler);
}

bool AdWrapper::IsRewardedVideoAvailable() const {
    if (!initialized_ || showing_) return false;
    return forcedAvailable_ ? *forcedAvailable_ : loaded_;
}

void AdWrapper::SetVideoAvailable(std::optional<bool> available) { forcedAvailable_ = available; }

void AdWrapper::StartLoading() {
    loaded_ = false;
    loadElapsed_ = 0;
}

void AdWrapper::ShowRewardedVideo(std::function<void(bool)> completion) {
    if (!IsRewardedVideoAvailable() || !completion) {
        log::Warning("ad service: no rewarded video to show");
        Record("showRewardedFailed");
        if (completion) PostToMainThread([completion] { completion(false); });
        return;
    }
    Record("showRewarded");
    showing_ = true;
    secondsLeft_ = videoSeconds_;
    completion_ = std::move(completion);
    StartLoading();
    ReportPaidImpression(rewardedUnit_, AdInfo{.AdUnitIdentifier = rewardedUnit_,
                                               .AdFormat = "REWARDED",
                                               .NetworkName = network_,
                                               .NetworkPlacement = network_ + "_rewarded",
                                               .Placement = "",
                                               .CreativeIdentifier = "",
                                               .Revenue = revenue_});
}

void AdWrapper::FinishVideo() {
    if (showing_) CloseWith(true);
}

void AdWrapper::CloseVideo() {
    if (showing_) CloseWith(false);
}

void AdWrapper::CloseWith(bool completed) {
    log_->Append({{"call", "rewardedClosed"}, {"completed", completed}});
    showing_ = false;
    secondsLeft_ = 0;
    PostToMainThread([completion = std::move(completion_), completed] { completion(completed); });
    completion_ = nullptr;
}

void AdWrapper::Update(double seconds) {
    if (showing_) {
        secondsLeft_ -= seconds;
        if (secondsLeft_ <= 1e-9) CloseWith(true);
        return;
    }
    if (!initialized_ || loaded_) return;
    loadElapsed_ += seconds;
    if (loadElapsed_ + 1e-9 < loadSeconds_) return;
    loadElapsed_ = 0;
    loaded_ = std::uniform_real_distribution<double>(0, 1)(random_) < fillRate_;
}

void AdWrapper::HideBanner() { Record("hideBanner"); }

void AdWrapper::ShowMediationDebugger() {
    Record("showMediationDebugger");
    log::Info("ad service: the mediation debugger has nothing to show on this platform");
}

void AdWrapper::ReportPaidImpression(const std::string& adUnitId, std::optional<AdInfo> info) {
    if (!info) return;
    std::lock_guard lock(revenueMutex_);
    if (!revenueHandler_) return;
    reports_.emplace_back([handler = revenueHandler_, adUnitId, info = *info] { handler(adUnitId, info); });
}

void AdWrapper::WaitForReports() {
    std::vector<std::thread> running;
    {
        std::lock_guard lock(revenueMutex_);
        running.swap(reports_);
    }
    for (std::thread& thread : running)
        if (thread.joinable()) thread.join();
}

} // namespace mb::sdk
