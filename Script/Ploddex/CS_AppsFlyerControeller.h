// The attribution manager of the master scene: starts the attribution SDK (the last link of the
// outside-SDK chain) and sends named events, with no values or with one value under "day", and
// the ad-revenue records, to the attribution service's stand-in (a JSON line each).
#pragma once

#include "platform/engine/Component.h"

#include <optional>
#include <string>

namespace mb::sdk { struct AdInfo; }

class CS_AppsFlyerControeller : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_AppsFlyerControeller> instance;

    /// The developer key's length; a key of another shape is refused.
    static constexpr std::size_t kDevKeyLength = 22;

    /// Starts the SDK with the developer key of the settings ("sdk.appsFlyerDevKey"), an empty
    /// app id and no callback object. Main thread.
    void Initialize();

    /// Sends an attribution event with no values. Any thread.
    static void SendEventWithName(const std::string& name);
    /// Sends an attribution event with one value, possibly null, under the key "day". Any thread.
    static void SendEventCheckIn(const std::string& name, const std::optional<std::string>& value);
    /// The ad-revenue record of one paid impression. Any thread.
    static void AppsFlyer_Ads_Log(const mb::sdk::AdInfo& info);
    /// Whether `key` has the developer key's shape: 22 letters and digits.
    static bool WellFormedDevKey(const std::string& key);

protected:
    void Awake() override;
};
