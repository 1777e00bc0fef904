// The attribution manager of the master scene: sends named events, with no values or with
// one value under "day", to the attribution service's stand-in (a JSON line per event).
#pragma once

#include "platform/engine/Component.h"

#include <memory>
#include <optional>
#include <string>

namespace mb::sdk { class Attribution; }

class CS_AppsFlyerControeller : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_AppsFlyerControeller> instance;

    CS_AppsFlyerControeller();
    ~CS_AppsFlyerControeller() override;

    /// Sends an attribution event with no values.
    void SendEventWithName(const std::string& name);
    /// Sends an attribution event with one value, possibly null, under the key "day".
    void SendEventCheckIn(const std::string& name, const std::optional<std::string>& value);

protected:
    void Awake() override;

private:
    mb::sdk::Attribution& Service();
    std::unique_ptr<mb::sdk::Attribution> attribution_;
};
