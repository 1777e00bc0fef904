#include "Script/StoreLinks.h"

#include "platform/device/Device.h"
#include "platform/device/UrlOpener.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

bool OpenStoreLink(const std::string& address, const std::string& what) {
    if (!mb::device::IsOpenableUrl(address)) {
        // The address itself is not logged: the settings never reach the log.
        mb::log::Warning(what + ": no http or https address in the settings; nothing opens");
        return false;
    }
    return mb::device::Device::Current().OpenUrl(address);
}

std::string ThisAppStorePage() {
    const std::string prefix = mb::settings::Settings::Current().GetString("links.storeUrl");
    if (prefix.empty()) return {};
    return prefix + mb::device::Device::Current().PackageId();
}
