// Attribution events go to the stand-in's event file in the data folder.
#include "Script/Ploddex/CS_AppsFlyerControeller.h"

#include "platform/device/Device.h"
#include "platform/sdk/Attribution.h"

mb::engine::Ref<CS_AppsFlyerControeller> CS_AppsFlyerControeller::instance;

CS_AppsFlyerControeller::CS_AppsFlyerControeller() = default;
CS_AppsFlyerControeller::~CS_AppsFlyerControeller() = default;

void CS_AppsFlyerControeller::Awake() { instance = this; }

mb::sdk::Attribution& CS_AppsFlyerControeller::Service() {
    // Opened on first use: the data folder is known by then, and a run that sends nothing
    // leaves no file behind.
    if (!attribution_) {
        attribution_ = std::make_unique<mb::sdk::Attribution>("AppsFlyer", mb::device::Device::Current().DataFolder());
    }
    return *attribution_;
}

void CS_AppsFlyerControeller::SendEventWithName(const std::string& name) { Service().SendEvent(name, {}); }

void CS_AppsFlyerControeller::SendEventCheckIn(const std::string& name, const std::optional<std::string>& value) {
    Service().SendEvent(name, {{"day", value}});
}
