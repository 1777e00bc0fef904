// The social SDK has nothing to talk to on the desktop: it reads its two switches, records the
// calls and answers its init in the next drain of the main-thread queue.
#include "platform/sdk/FacebookSdk.h"

#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/MainThreadQueue.h"
#include "platform/settings/Settings.h"

namespace mb::sdk {
namespace {

std::unique_ptr<FacebookSdk>& Slot() {
    static std::unique_ptr<FacebookSdk> sdk;
    return sdk;
}

} // namespace

FacebookSdk& FacebookSdk::Current() {
    if (!Slot()) Slot().reset(new FacebookSdk());
    return *Slot();
}

void FacebookSdk::ResetForRun() {
    ClearMainThreadQueue(); // its callbacks hold the SDK being dropped
    Slot().reset();
}

FacebookSdk::FacebookSdk() {
    const settings::Settings& s = settings::Settings::Current();
    initialized_ = s.GetBool("sdk.facebook.initialized", false);
    initFails_ = s.GetBool("sdk.facebook.initFails", false);
    log_ = std::make_unique<EventLog>(device::Device::Current().DataFolder() / kFileName);
}

bool FacebookSdk::IsInitialized() const { return initialized_; }

void FacebookSdk::Init(std::function<void()> onInit, std::function<void(bool)> onHide) {
    Record("init", "appIdSet", settings::Settings::Current().GetString("sdk.facebookAppId").empty() ? "false" : "true");
    onHide_ = std::move(onHide);
    if (initRequested_) return; // one init per run; a second request gets no second callback
    initRequested_ = true;
    PostToMainThread([this, onInit = std::move(onInit)] {
        if (!initFails_) initialized_ = true;
        if (onInit) onInit();
    });
}

void FacebookSdk::ActivateApp() { Record("activateApp"); }

void FacebookSdk::SetDataProcessingOptions(const std::vector<std::string>& options) {
    nlohmann::json list = options;
    log_->Append({{"call", "setDataProcessingOptions"}, {"options", list}});
}

void FacebookSdk::RaiseHideNotice(bool isGameShown) {
    if (onHide_) onHide_(isGameShown);
}

void FacebookSdk::Record(const std::string& call, const std::string& key, const std::string& value) {
    nlohmann::json line = {{"call", call}};
    if (!key.empty()) line[key] = value == "true";
    log_->Append(line);
}

} // namespace mb::sdk
