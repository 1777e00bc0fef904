// The phone's local-notification service, standing in on the desktop: channels, reminders
// scheduled for a local date and time, and cancel-all. Its state is "notifications.json" in the
// data folder, so that tests, the driver and people can read it back:
//
//   {"channels": [CHANNEL, ...], "nextId": N, "notifications": [REMINDER, ...]}
//
// CHANNEL holds every option of the channel record, REMINDER every option of the notification
// record plus its "id", "channel", "fireTime" (local wall-clock time, "2026-12-28T12:30:00"),
// "fireEpoch" (the UTC instant in seconds) and whether and how it was shown ("shown", "shownAt",
// "shownBy": "desktop", "recorded" or "unavailable"). The file is replaced whole (temp file and
// rename) at every change. A file that is not one we wrote is refused with one warning and read
// as an empty schedule; it is replaced only at the next change.
//
// While the game runs, a reminder whose fire time passed during this run is shown once: as a
// desktop notification (freedesktop notification service) when the desktop display is on, else
// only recorded. Headless runs and tests keep it off. Every call may come from any thread.
#pragma once

#include "platform/device/Clock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mb::sdk {

/// The channel record, every option the service knows.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;               // 0 none .. 4 high
    std::string group;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<int64_t> vibrationPattern;
    int lockScreenVisibility = 0;     // -1 secret, 0 private, 1 public
};

/// The notification record, every option the service knows.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    device::TimePoint fireTime{};     // local wall-clock time (reads like UTC)
    bool showInForeground = false;
    int64_t repeatIntervalSeconds = 0; // 0: fires once
    int style = 0;
    int number = 0;
    bool shouldAutoCancel = false;
    bool usesStopwatch = false;
    std::string group;
    bool groupSummary = false;
    int groupAlertBehaviour = 0;
    std::string sortKey;
    std::string intentData;
    bool showTimestamp = false;
    int64_t customTimestamp = 0;
    uint32_t color = 0;
    std::string bigPicture;
};

/// One reminder as the service holds it.
struct ScheduledNotification {
    int id = 0;
    std::string channel;
    LocalNotification notification;
    int64_t fireEpoch = 0;            // the UTC instant, seconds
    bool shown = false;
    int64_t shownAt = 0;
    std::string shownBy;
};

class LocalNotifications {
public:
    static constexpr const char* kFileName = "notifications.json";
    /// More than this many scheduled reminders is refused (a runaway caller must not fill the disk).
    static constexpr size_t kMaxScheduled = 1000;

    /// The service on `folder` (empty: kept in memory only); the file is read at the first call.
    /// Reminders due before `runStart` (UTC) belong to an earlier run and are not shown.
    LocalNotifications(std::filesystem::path folder, device::TimePoint runStart);
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    /// The service of the current data folder (a new one when the folder changed); any thread.
    static LocalNotifications& Current();
    /// Whether due reminders go to the desktop's notification service (the windowed app turns
    /// it on); off, they are only recorded.
    static void SetDesktopDisplay(bool on);

    /// Adds the channel, or replaces the one of the same id. A failed write logs one error (once
    /// until a write succeeds again).
    void RegisterChannel(const NotificationChannel& channel);
    /// Schedules `notification` on `channelId` and returns its id. Throws std::runtime_error
    /// (nothing kept) when the time cannot be converted, the schedule is full or the file
    /// cannot be written.
    int Schedule(const LocalNotification& notification, const std::string& channelId);
    /// Removes every reminder, scheduled and shown. A failed write logs one error.
    void CancelAll();
    /// Shows, once, each reminder due at `utcNow` whose time passed during this run; the number shown.
    int ShowDue(device::TimePoint utcNow);

    std::vector<NotificationChannel> Channels();
    std::vector<ScheduledNotification> Scheduled();
    std::filesystem::path File() const { return folder_.empty() ? std::filesystem::path() : folder_ / kFileName; }
    const std::filesystem::path& Folder() const { return folder_; }

    /// The file's content for this state (what the driver shows).
    nlohmann::json ToJson();

    /// "2026-12-28T12:30:00" for a local wall-clock time point.
    static std::string LocalIsoTime(device::TimePoint local);
    /// The state a file's text holds, or nullopt with `why` when it is not one this service wrote.
    static std::optional<nlohmann::json> Validate(const std::string& text, std::string* why);

private:
    void LoadLocked();
    bool WriteLocked(std::string* error);
    // A failing disk is reported once, until a write succeeds again.
    void ReportLocked(const std::string& error);
    nlohmann::json StateLocked() const;

    std::mutex mutex_;
    std::filesystem::path folder_;
    int64_t runStartEpoch_ = 0;
    bool loaded_ = false;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
    int nextId_ = 1;
    bool writeFailing_ = false;
};

/// Hands one notification to the desktop's notification service; false when there is none.
/// Main thread (it may wait briefly for the session bus).
bool ShowDesktopNotification(const std::string& title, const std::string& text);

} // namespace mb::sdk
