// The device aggregate: defaults, installation and the few services it runs itself.
#include "platform/device/Device.h"

#include "platform/device/AppInfo.h"
#include "platform/log/Log.h"

namespace mb::device {
namespace {

// Holds one replaceable service per slot. Construction fills the slots through ResetToDefaults,
// and the service setters go through Install, which keeps the old service when given null, so the
// getters can dereference without a check. Replacing a service destroys the previous one, so
// references taken earlier dangle.
template <typename T>
void Install(std::unique_ptr<T>& slot, std::unique_ptr<T> service, const char* what) {
    if (!service) {
        mb::log::Error(std::string("device: refused to install an empty ") + what);
        return;
    }
    slot = std::move(service);
}

} // namespace

Device::Device() { ResetToDefaults(); }

Device& Device::Current() {
    // Built on the first call; C++ runs this initialisation once even when several threads arrive
    // together.
    static Device device;
    return device;
}

void Device::ResetToDefaults() {
    language_ = std::make_unique<DesktopLanguage>();
    urlOpener_ = std::make_unique<RecordingUrlOpener>();
    reachability_ = std::make_unique<DesktopReachability>();
    random_ = std::make_unique<DesktopSecureRandom>();
    clock_ = std::make_unique<DesktopClock>();
    shareSheet_ = std::make_unique<RecordingShareSheet>();
    dataFolder_.clear();
    appVersion_ = BuildAppVersion();
    packageId_ = BuildPackageId();
    quitHandler_ = nullptr;
    screenSize_ = 0;
}

void Device::SetLanguage(std::unique_ptr<Language> language) { Install(language_, std::move(language), "language"); }
void Device::SetShareSheet(std::unique_ptr<ShareSheet> shareSheet) {
    Install(shareSheet_, std::move(shareSheet), "share sheet");
}

void Device::SetUrlOpener(std::unique_ptr<UrlOpener> opener) { Install(urlOpener_, std::move(opener), "url opener"); }
void Device::SetReachability(std::unique_ptr<Reachability> reachability) {
    Install(reachability_, std::move(reachability), "reachability");
}
void Device::SetRandom(std::unique_ptr<SecureRandom> random) { Install(random_, std::move(random), "random source"); }
void Device::SetClock(std::unique_ptr<Clock> clock) { Install(clock_, std::move(clock), "clock"); }

void Device::Quit() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!quitHandler_) {
        mb::log::Warning("device: quit requested but the app installed no quit handler");
        return;
    }
    quitHandler_();
}

ScreenSize Device::GetScreenSize() const {
    const std::uint64_t packed = screenSize_.load();
    // The high half is the width: 1920 by 1080 is stored as 0x0000078000000438, and the 32-bit
    // casts split it back.
    return {static_cast<int>(static_cast<std::uint32_t>(packed >> 32)), static_cast<int>(static_cast<std::uint32_t>(packed))};
}

void Device::SetScreenSize(ScreenSize size) {
    // The height goes through uint32_t first, because a negative int widened directly to 64 bits
    // would set the upper half and overwrite the width.
    screenSize_ = (std::uint64_t{static_cast<std::uint32_t>(size.width)} << 32) | static_cast<std::uint32_t>(size.height);
}

} // namespace mb::device
