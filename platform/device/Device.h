// The one place the game reads its device services from. The app (or the headless driver,
// or a test) installs the implementations once at start; everything else reads them here.
//
// A new Device holds the desktop services, except that links and shares are only recorded until
// the app installs the desktop ones: a test that forgets never starts a browser or a viewer.
#pragma once

#include "platform/device/Clock.h"
#include "platform/device/Language.h"
#include "platform/device/Reachability.h"
#include "platform/device/SecureRandom.h"
#include "platform/device/ShareSheet.h"
#include "platform/device/UrlOpener.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace mb::device {

/// A screen size in pixels.
struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

/// The device services of one run.
class Device {
public:
    Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    /// The process's device; install services before any worker thread starts.
    static Device& Current();
    /// Puts back the services of a new Device (tests call it between cases); main thread, no workers running.
    void ResetToDefaults();

    /// Installs a service; a null pointer is refused with an error line. Main thread, at start.
    void SetLanguage(std::unique_ptr<Language> language);
    void SetUrlOpener(std::unique_ptr<UrlOpener> opener);
    void SetReachability(std::unique_ptr<Reachability> reachability);
    void SetRandom(std::unique_ptr<SecureRandom> random);
    void SetClock(std::unique_ptr<Clock> clock);
    void SetShareSheet(std::unique_ptr<ShareSheet> shareSheet);

    /// The installed services; the references live until the service is replaced.
    Language& GetLanguage() { return *language_; }
    UrlOpener& GetUrlOpener() { return *urlOpener_; }
    Reachability& GetReachability() { return *reachability_; }
    SecureRandom& GetRandom() { return *random_; }
    Clock& GetClock() { return *clock_; }
    ShareSheet& GetShareSheet() { return *shareSheet_; }

    /// The device's preferred locale; main thread.
    Locale SystemLocale() { return language_->PreferredLocale(); }
    /// Opens a store page or link; false when refused or failed. Main thread.
    bool OpenUrl(const std::string& url) { return urlOpener_->Open(url); }
    /// True when a network is there; any thread.
    bool IsNetworkReachable() { return reachability_->IsReachable(); }
    /// The current UTC time; any thread.
    TimePoint UtcNow() { return clock_->UtcNow(); }
    /// The local wall-clock time (see Clock::LocalNow); any thread.
    TimePoint LocalNow() { return clock_->LocalNow(); }

    /// The private data folder (see OpenDataFolder); empty until the app sets it.
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    void SetDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

    /// The version string, the build's unless a test sets another.
    const std::string& AppVersion() const { return appVersion_; }
    void SetAppVersion(std::string version) { appVersion_ = std::move(version); }
    /// The package identifier, the build's unless a test sets another.
    const std::string& PackageId() const { return packageId_; }
    void SetPackageId(std::string packageId) { packageId_ = std::move(packageId); }

    /// Installs what a quit request does (the app ends its frame loop); main thread.
    void SetQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }
    /// Asks the app to quit; logs a warning when no handler is installed. Main thread.
    void Quit();

    /// The screen size in pixels, as the render layer last set it; any thread.
    ScreenSize GetScreenSize() const;
    /// Called by the app or the render layer when the window or surface changes size.
    void SetScreenSize(ScreenSize size);

private:
    std::unique_ptr<Language> language_;
    std::unique_ptr<UrlOpener> urlOpener_;
    std::unique_ptr<Reachability> reachability_;
    std::unique_ptr<SecureRandom> random_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<ShareSheet> shareSheet_;
    std::filesystem::path dataFolder_;
    std::string appVersion_;
    std::string packageId_;
    std::function<void()> quitHandler_;
    std::atomic<std::uint64_t> screenSize_{0}; // width high, height low: one load never tears
};

} // namespace mb::device
