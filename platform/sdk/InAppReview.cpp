// On the desktop there is no store to ask: the stand-in answers each step from the settings in
// the next drain of the main-thread queue, so the game's sequence waits as it would on a phone.
#include "platform/sdk/InAppReview.h"

#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/MainThreadQueue.h"
#include "platform/settings/Settings.h"

#include <array>
#include <utility>

namespace mb::sdk {
namespace {

constexpr std::array<std::pair<ReviewErrorCode, const char*>, 4> kNames{{
    {ReviewErrorCode::NoError, "NoError"},
    {ReviewErrorCode::PlayStoreNotFound, "PlayStoreNotFound"},
    {ReviewErrorCode::ErrorRequestingFlow, "ErrorRequestingFlow"},
    {ReviewErrorCode::ErrorLaunchingFlow, "ErrorLaunchingFlow"},
}};

// Flow ids are unique in the process, so an info never matches another manager's grant.
int NextFlowId() {
    static int next = 0;
    return ++next;
}

} // namespace

const char* ReviewErrorName(ReviewErrorCode code) {
    for (const auto& [c, name] : kNames)
        if (c == code) return name;
    return "Unknown";
}

std::optional<ReviewErrorCode> ParseReviewErrorCode(const std::string& name) {
    for (const auto& [c, n] : kNames)
        if (name == n) return c;
    return std::nullopt;
}

ReviewManager::ReviewManager() {
    const settings::Settings& s = settings::Settings::Current();
    log_ = std::make_shared<EventLog>(device::Device::Current().DataFolder() / kFileName);

    const std::string failAt = s.GetString("sdk.review.failAt");
    if (failAt == "request") {
        failAt_ = Step::Request;
    } else if (failAt == "launch") {
        failAt_ = Step::Launch;
    } else if (!failAt.empty()) {
        log::Warning("in-app review stand-in: sdk.review.failAt must be \"request\" or \"launch\"; both steps succeed");
        return;
    }
    if (failAt_ == Step::None) return;

    failure_ = failAt_ == Step::Request ? ReviewErrorCode::ErrorRequestingFlow : ReviewErrorCode::ErrorLaunchingFlow;
    if (const std::string error = s.GetString("sdk.review.error"); !error.empty()) {
        const std::optional<ReviewErrorCode> code = ParseReviewErrorCode(error);
        if (!code || *code == ReviewErrorCode::NoError) {
            // A failure that names no failing code is no failure at all.
            log::Warning("in-app review stand-in: sdk.review.error names no error code; both steps succeed");
            failAt_ = Step::None;
            failure_ = ReviewErrorCode::NoError;
            return;
        }
        failure_ = *code;
    }
}

ReviewManager::~ReviewManager() = default;

std::shared_ptr<const ReviewOperation> ReviewManager::RequestReviewFlow() {
    log_->Append({{"call", "requestReviewFlow"}});
    if (failAt_ == Step::Request) return Answer("requestReviewFlowDone", failure_, std::nullopt);
    grantedFlowId_ = NextFlowId();
    return Answer("requestReviewFlowDone", ReviewErrorCode::NoError, PlayReviewInfo{grantedFlowId_});
}

std::shared_ptr<const ReviewOperation> ReviewManager::LaunchReviewFlow(const PlayReviewInfo& info) {
    log_->Append({{"call", "launchReviewFlow"}});
    const bool granted = info.flowId != 0 && info.flowId == grantedFlowId_;
    grantedFlowId_ = 0;   // an info launches once
    if (!granted) return Answer("launchReviewFlowDone", ReviewErrorCode::ErrorLaunchingFlow, std::nullopt);
    return Answer("launchReviewFlowDone", failAt_ == Step::Launch ? failure_ : ReviewErrorCode::NoError, std::nullopt);
}

std::shared_ptr<const ReviewOperation> ReviewManager::Answer(const char* call, ReviewErrorCode error,
                                                             std::optional<PlayReviewInfo> result) {
    auto operation = std::make_shared<ReviewOperation>();
    // The answer owns what it touches: the manager may be gone by the time it arrives.
    PostToMainThread([operation, log = log_, call = std::string(call), error, result] {
        operation->error_ = error;
        if (error == ReviewErrorCode::NoError) operation->result_ = result;
        operation->done_ = true;
        log->Append({{"call", call}, {"error", ReviewErrorName(error)}});
    });
    return operation;
}

} // namespace mb::sdk
