// The review flow in two steps, each answered later by the library; a step that ends with an
// error code logs its name and ends the flow. There is no fallback to the store page.
#include "Script/CS_AndroidInAppReview.h"

#include "platform/log/Log.h"
#include "platform/sdk/InAppReview.h"

#include <memory>
#include <string>

using mb::sdk::ReviewErrorCode;

mb::engine::Ref<CS_AndroidInAppReview> CS_AndroidInAppReview::AndroidInAppReview;

namespace {

// Built outside the sequence: a lambda made inside a co_await operand is not safe with our compiler.
mb::engine::WaitUntil Answered(std::shared_ptr<const mb::sdk::ReviewOperation> operation) {
    return mb::engine::WaitUntil{[operation] { return operation->IsDone(); }};
}

} // namespace

void CS_AndroidInAppReview::Awake() { AndroidInAppReview = this; }

void CS_AndroidInAppReview::GooglePlayReview() { StartSequence("StartGooglePlayReview", StartGooglePlayReview()); }

mb::engine::Sequence CS_AndroidInAppReview::StartGooglePlayReview() {
    auto manager = std::make_unique<mb::sdk::ReviewManager>();

    const auto request = manager->RequestReviewFlow();
    co_await Answered(request);
    if (request->Error() != ReviewErrorCode::NoError || !request->Result()) {
        mb::log::Error(std::string("requestFlowOperation Error ::") + mb::sdk::ReviewErrorName(request->Error()));
        co_return;
    }

    const auto launch = manager->LaunchReviewFlow(*request->Result());
    co_await Answered(launch);
    if (launch->Error() != ReviewErrorCode::NoError)
        mb::log::Error(std::string("launchFlowOperation Error ::") + mb::sdk::ReviewErrorName(launch->Error()));
}
