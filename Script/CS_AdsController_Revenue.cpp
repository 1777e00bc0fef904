// The report of one paid ad impression to the three outside services: analytics ("ad_view",
// "ad_impression"), attribution ("af_ad_view" and an ad-revenue record) and the second
// attribution service ("airbridge.adImpression"). The ad wrapper calls it from a worker thread,
// so it touches no scene object: it reads the called type from the locked copy that every
// placement request writes, and the outside calls and the log accept any thread.
#include "Script/CS_AdsController.h"

#include "Script/CS_FirebaseController.h"
#include "Script/Ploddex/CS_AppsFlyerControeller.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"
#include "platform/sdk/AdWrapper.h"
#include "platform/sdk/Attribution.h"

using namespace mb;

namespace {

std::string CountryCode() {
    const sdk::AdWrapper* wrapper = sdk::AdWrapper::IfExists();
    return wrapper ? wrapper->CountryCode() : std::string();
}

} // namespace

void CS_AdsController::Log_AdRevenuePaidEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo) {
    log::Info("Log : ad_view");
    // The handle is set at the master scene's creation and outlives every report (the ad
    // controller waits for running reports when it goes).
    CS_FirebaseController* analytics = CS_FirebaseController::FirebaseController.get();
    if (analytics) analytics->EventLog_WithName("ad_view");
    CS_AppsFlyerControeller::SendEventCheckIn("af_ad_view", std::nullopt);
    CS_AppsFlyerControeller::AppsFlyer_Ads_Log(adInfo);
    if (analytics) analytics->OnAdRevenuePaidEvent(adUnitId, adInfo);

    const nlohmann::json appLovin = {{"revenue", adInfo.Revenue},
                                     {"country_code", CountryCode()},
                                     {"network_name", adInfo.NetworkName},
                                     {"network_placement", adInfo.NetworkPlacement},
                                     {"adunit_identifier", adInfo.AdUnitIdentifier},
                                     {"creative_identifier", adInfo.CreativeIdentifier},
                                     {"placement", adInfo.Placement}};
    const nlohmann::json semantic = {{"adPartners", {{"appLovin", appLovin}}}, {"currency", "USD"}};
    const std::string context = adInfo.AdFormat == "LEADER" ? std::string() : CalledTypeSnapshot();
    sdk::Attribution airbridge("Airbridge", device::Device::Current().DataFolder());
    airbridge.TrackEvent("airbridge.adImpression", adInfo.NetworkName, adInfo.NetworkPlacement, adInfo.Revenue, semantic,
                         {{"ad_type", adInfo.AdFormat}, {"ad_context", context}, {"noads", std::int64_t{1}}});
}
