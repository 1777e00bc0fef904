// Attribution events go to the stand-in's event file in the data folder. Each call opens its
// own writer (one O_APPEND line), so the helpers need no state and serve any thread.
#include "Script/Ploddex/CS_AppsFlyerControeller.h"

#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/sdk/AdWrapper.h"
#include "platform/sdk/Attribution.h"
#include "platform/settings/Settings.h"

#include <algorithm>
#include <cctype>

mb::engine::Ref<CS_AppsFlyerControeller> CS_AppsFlyerControeller::instance;

namespace {

mb::sdk::Attribution Service() { return mb::sdk::Attribution("AppsFlyer", mb::device::Device::Current().DataFolder()); }

} // namespace

void CS_AppsFlyerControeller::Awake() {
    instance = this;
    Service().SetIsDebug(true);
}

bool CS_AppsFlyerControeller::WellFormedDevKey(const std::string& key) {
    return key.size() == kDevKeyLength &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

void CS_AppsFlyerControeller::Initialize() {
    std::string devKey = mb::settings::Settings::Current().GetString("sdk.appsFlyerDevKey");
    if (!devKey.empty() && !WellFormedDevKey(devKey)) {
        mb::log::Warning("settings: sdk.appsFlyerDevKey refused (not 22 letters and digits); attribution starts without a key");
        devKey.clear();
    }
    mb::sdk::Attribution service = Service();
    service.InitSdk(devKey, "");
    service.StartSdk();
}

void CS_AppsFlyerControeller::SendEventWithName(const std::string& name) { Service().SendEvent(name, {}); }

void CS_AppsFlyerControeller::SendEventCheckIn(const std::string& name, const std::optional<std::string>& value) {
    Service().SendEvent(name, {{"day", value}});
}

void CS_AppsFlyerControeller::AppsFlyer_Ads_Log(const mb::sdk::AdInfo& info) {
    // "country" is a constant: the device's own country goes to the other service only.
    const std::map<std::string, std::string> additional = {{"country", "USA"},
                                                           {"ad_unit", info.AdUnitIdentifier},
                                                           {"ad_type", info.AdFormat},
                                                           {"placement", info.Placement}};
    Service().LogAdRevenue("ad_impression", "ApplovinMax", "USD", info.Revenue, additional);
}
