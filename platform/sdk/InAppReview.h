// The in-app review library's stand-in: a review manager requests the review flow, then launches
// it with the request's review info. Each step answers later, on the main thread (through the
// main-thread queue), with an error code, never inside the call that asked. Every call and every
// answer is recorded as a JSON line in "review_events.jsonl" in the data folder:
// {"call": "requestReviewFlow"}, {"call": "requestReviewFlowDone", "error": NAME}, and the same
// for "launchReviewFlow".
//
// Settings: "sdk.review.failAt" ("" or missing: both steps succeed; "request" or "launch": that
// step fails) and "sdk.review.error" (the failing step's code by name; "" or missing: the step's
// own ErrorRequestingFlow or ErrorLaunchingFlow). A value that is not one of these is refused
// with one warning and both steps succeed.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace mb::sdk {

class EventLog;

/// How a review step ended; NoError is the only success.
enum class ReviewErrorCode { NoError, PlayStoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow };

/// The code's name as the library spells it ("NoError", "PlayStoreNotFound", ...).
const char* ReviewErrorName(ReviewErrorCode code);
/// The code named `name`, or nothing for an unknown name.
std::optional<ReviewErrorCode> ParseReviewErrorCode(const std::string& name);

/// What a granted request hands to the launch.
struct PlayReviewInfo {
    int flowId = 0;
};

/// One asynchronous step; done once its answer has arrived.
class ReviewOperation {
public:
    bool IsDone() const { return done_; }
    /// The step's code; meaningful once done.
    ReviewErrorCode Error() const { return error_; }
    /// The request's review info: present once a request is done without an error.
    const std::optional<PlayReviewInfo>& Result() const { return result_; }

private:
    friend class ReviewManager;
    bool done_ = false;
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
    std::optional<PlayReviewInfo> result_;
};

/// A review manager; reads its settings when created. Main thread.
class ReviewManager {
public:
    /// The file name in the data folder.
    static constexpr const char* kFileName = "review_events.jsonl";

    ReviewManager();
    ~ReviewManager();
    ReviewManager(const ReviewManager&) = delete;
    ReviewManager& operator=(const ReviewManager&) = delete;

    /// Asks for the review flow; the operation is done in a later frame.
    std::shared_ptr<const ReviewOperation> RequestReviewFlow();
    /// Shows the review flow of `info`; the operation is done in a later frame. An info this
    /// manager did not grant ends with ErrorLaunchingFlow.
    std::shared_ptr<const ReviewOperation> LaunchReviewFlow(const PlayReviewInfo& info);

private:
    enum class Step { None, Request, Launch };
    std::shared_ptr<const ReviewOperation> Answer(const char* call, ReviewErrorCode error, std::optional<PlayReviewInfo> result);

    Step failAt_ = Step::None;
    ReviewErrorCode failure_ = ReviewErrorCode::NoError;
    int grantedFlowId_ = 0;
    std::shared_ptr<EventLog> log_;
};

} // namespace mb::sdk
