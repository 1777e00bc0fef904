// The local-notification stand-in. The file is read once per service and then kept in memory;
// every change writes it whole to a temp file beside it and renames that over it, so a reader
// never sees half a schedule.
#include "platform/sdk/LocalNotifications.h"

#include "platform/data/GuardedFile.h"
#include "platform/device/Device.h"
#include "platform/log/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace mb::sdk {

using nlohmann::json;

namespace {

constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr size_t kMaxChannels = 100;
constexpr size_t kMaxText = 64 * 1024;
constexpr size_t kMaxPattern = 64;

std::atomic<bool> gDesktopDisplay{false};

int64_t EpochSeconds(device::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The file's fields, each checked for its JSON type; a wrong one names itself.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const json& Field(const json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end()) throw Refused(std::string("missing \"") + name + "\"");
    return *it;
}
std::string Str(const json& object, const char* name) {
    const json& v = Field(object, name);
    if (!v.is_string() || v.get_ref<const std::string&>().size() > kMaxText) throw Refused(std::string("bad \"") + name + "\"");
    return v.get<std::string>();
}
bool Bool(const json& object, const char* name) {
    const json& v = Field(object, name);
    if (!v.is_boolean()) throw Refused(std::string("bad \"") + name + "\"");
    return v.get<bool>();
}
int64_t Int(const json& object, const char* name, int64_t min, int64_t max) {
    const json& v = Field(object, name);
    if (!v.is_number_integer()) throw Refused(std::string("bad \"") + name + "\"");
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) throw Refused(std::string("bad \"") + name + "\"");
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max) throw Refused(std::string("\"") + name + "\" out of range");
    return n;
}

// "YYYY-MM-DDTHH:MM:SS" to a wall-clock time point, or nullopt.
std::optional<device::TimePoint> ParseLocalIso(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                           std::chrono::day{static_cast<unsigned>(d)}};
    if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return device::TimePoint{std::chrono::sys_days{date}.time_since_epoch() + std::chrono::hours{h} +
                             std::chrono::minutes{mi} + std::chrono::seconds{s}};
}

json ChannelJson(const NotificationChannel& c) {
    return {{"identifier", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", c.importance},
            {"group", c.group},
            {"canBypassDnd", c.canBypassDnd},
            {"canShowBadge", c.canShowBadge},
            {"enableLights", c.enableLights},
            {"enableVibration", c.enableVibration},
            {"vibrationPattern", c.vibrationPattern},
            {"lockScreenVisibility", c.lockScreenVisibility}};
}

NotificationChannel ChannelFrom(const json& j) {
    if (!j.is_object()) throw Refused("a channel is not an object");
    NotificationChannel c;
    c.id = Str(j, "identifier");
    if (c.id.empty()) throw Refused("a channel without identifier");
    c.name = Str(j, "name");
    c.description = Str(j, "description");
    c.importance = static_cast<int>(Int(j, "importance", 0, 5));
    c.group = Str(j, "group");
    c.canBypassDnd = Bool(j, "canBypassDnd");
    c.canShowBadge = Bool(j, "canShowBadge");
    c.enableLights = Bool(j, "enableLights");
    c.enableVibration = Bool(j, "enableVibration");
    const json& pattern = Field(j, "vibrationPattern");
    if (!pattern.is_array() || pattern.size() > kMaxPattern) throw Refused("bad \"vibrationPattern\"");
    for (const json& step : pattern) {
        if (!step.is_number_integer() || step.get<int64_t>() < 0) throw Refused("bad \"vibrationPattern\"");
        c.vibrationPattern.push_back(step.get<int64_t>());
    }
    c.lockScreenVisibility = static_cast<int>(Int(j, "lockScreenVisibility", -1, 1));
    return c;
}

json ReminderJson(const ScheduledNotification& s) {
    const LocalNotification& n = s.notification;
    return {{"id", s.id},
            {"channel", s.channel},
            {"title", n.title},
            {"text", n.text},
            {"smallIcon", n.smallIcon},
            {"largeIcon", n.largeIcon},
            {"fireTime", LocalNotifications::LocalIsoTime(n.fireTime)},
            {"fireEpoch", s.fireEpoch},
            {"showInForeground", n.showInForeground},
            {"repeatInterval", n.repeatIntervalSeconds},
            {"style", n.style},
            {"number", n.number},
            {"shouldAutoCancel", n.shouldAutoCancel},
            {"usesStopwatch", n.usesStopwatch},
            {"group", n.group},
            {"groupSummary", n.groupSummary},
            {"groupAlertBehaviour", n.groupAlertBehaviour},
            {"sortKey", n.sortKey},
            {"intentData", n.intentData},
            {"showTimestamp", n.showTimestamp},
            {"customTimestamp", n.customTimestamp},
            {"color", n.color},
            {"bigPicture", n.bigPicture},
            {"shown", s.shown},
            {"shownAt", s.shownAt},
            {"shownBy", s.shownBy}};
}

ScheduledNotification ReminderFrom(const json& j) {
    if (!j.is_object()) throw Refused("a reminder is not an object");
    ScheduledNotification s;
    LocalNotification& n = s.notification;
    s.id = static_cast<int>(Int(j, "id", 1, INT32_MAX));
    s.channel = Str(j, "channel");
    n.title = Str(j, "title");
    n.text = Str(j, "text");
    n.smallIcon = Str(j, "smallIcon");
    n.largeIcon = Str(j, "largeIcon");
    const std::optional<device::TimePoint> fire = ParseLocalIso(Str(j, "fireTime"));
    if (!fire) throw Refused("bad \"fireTime\"");
    n.fireTime = *fire;
    // Within a few thousand years either way: the arithmetic on it stays far from overflow.
    constexpr int64_t kFarSeconds = int64_t{100000} * 365 * 86400;
    s.fireEpoch = Int(j, "fireEpoch", -kFarSeconds, kFarSeconds);
    n.showInForeground = Bool(j, "showInForeground");
    n.repeatIntervalSeconds = Int(j, "repeatInterval", 0, kFarSeconds);
    n.style = static_cast<int>(Int(j, "style", 0, 16));
    n.number = static_cast<int>(Int(j, "number", INT32_MIN, INT32_MAX));
    n.shouldAutoCancel = Bool(j, "shouldAutoCancel");
    n.usesStopwatch = Bool(j, "usesStopwatch");
    n.group = Str(j, "group");
    n.groupSummary = Bool(j, "groupSummary");
    n.groupAlertBehaviour = static_cast<int>(Int(j, "groupAlertBehaviour", 0, 16));
    n.sortKey = Str(j, "sortKey");
    n.intentData = Str(j, "intentData");
    n.showTimestamp = Bool(j, "showTimestamp");
    n.customTimestamp = Int(j, "customTimestamp", -kFarSeconds * 1000, kFarSeconds * 1000);
    n.color = static_cast<uint32_t>(Int(j, "color", 0, UINT32_MAX));
    n.bigPicture = Str(j, "bigPicture");
    s.shown = Bool(j, "shown");
    s.shownAt = Int(j, "shownAt", -kFarSeconds, kFarSeconds);
    s.shownBy = Str(j, "shownBy");
    return s;
}

struct Parsed {
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> scheduled;
    int nextId = 1;
};

Parsed ParseState(const json& root) {
    if (!root.is_object()) throw Refused("not a JSON object");
    Parsed p;
    const json& channels = Field(root, "channels");
    if (!channels.is_array() || channels.size() > kMaxChannels) throw Refused("bad \"channels\"");
    for (const json& c : channels) p.channels.push_back(ChannelFrom(c));
    const json& reminders = Field(root, "notifications");
    if (!reminders.is_array() || reminders.size() > LocalNotifications::kMaxScheduled) throw Refused("bad \"notifications\"");
    int highest = 0;
    for (const json& r : reminders) {
        p.scheduled.push_back(ReminderFrom(r));
        const int id = p.scheduled.back().id;
        for (size_t i = 0; i + 1 < p.scheduled.size(); ++i)
            if (p.scheduled[i].id == id) throw Refused("two reminders with id " + std::to_string(id));
        highest = std::max(highest, id);
    }
    p.nextId = static_cast<int>(Int(root, "nextId", 1, INT32_MAX));
    if (p.nextId <= highest) throw Refused("\"nextId\" not above every id");
    return p;
}

std::mutex gCurrentMutex;
std::unique_ptr<LocalNotifications> gCurrent;

} // namespace

LocalNotifications::LocalNotifications(std::filesystem::path folder, device::TimePoint runStart)
    : folder_(std::move(folder)), runStartEpoch_(EpochSeconds(runStart)) {}

LocalNotifications& LocalNotifications::Current() {
    std::lock_guard lock(gCurrentMutex);
    device::Device& device = device::Device::Current();
    if (!gCurrent || gCurrent->Folder() != device.DataFolder())
        gCurrent = std::make_unique<LocalNotifications>(device.DataFolder(), device.UtcNow());
    return *gCurrent;
}

void LocalNotifications::SetDesktopDisplay(bool on) { gDesktopDisplay = on; }

std::string LocalNotifications::LocalIsoTime(device::TimePoint local) {
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(local - day)};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<json> LocalNotifications::Validate(const std::string& text, std::string* why) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        if (why) *why = "not JSON";
        return std::nullopt;
    }
    try {
        ParseState(root);
    } catch (const Refused& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
    return root;
}

void LocalNotifications::LoadLocked() {
    if (loaded_) return;
    loaded_ = true;
    if (folder_.empty()) return;
    const data::ReadResult read = data::ReadGuarded(File(), kMaxFileBytes);
    if (read.status == data::ReadStatus::Missing) return;
    std::string why;
    if (read.status != data::ReadStatus::Read) {
        why = read.error.empty() ? "cannot be read" : read.error;
    } else {
        const std::string text(read.bytes.begin(), read.bytes.end());
        json root = json::parse(text, nullptr, false);
        if (root.is_discarded()) {
            why = "not JSON";
        } else {
            try {
                Parsed p = ParseState(root);
                channels_ = std::move(p.channels);
                scheduled_ = std::move(p.scheduled);
                nextId_ = p.nextId;
                return;
            } catch (const Refused& e) {
                why = e.what();
            }
        }
    }
    log::Warning("the notification schedule " + File().string() + " is refused (" + why +
                 "); starting from an empty one, written at the next change");
}

json LocalNotifications::StateLocked() const {
    json channels = json::array();
    for (const NotificationChannel& c : channels_) channels.push_back(ChannelJson(c));
    json reminders = json::array();
    for (const ScheduledNotification& s : scheduled_) reminders.push_back(ReminderJson(s));
    return {{"channels", channels}, {"nextId", nextId_}, {"notifications", reminders}};
}

void LocalNotifications::ReportLocked(const std::string& error) {
    if (writeFailing_) return;
    writeFailing_ = true;
    log::Error(error);
}

bool LocalNotifications::WriteLocked(std::string* error) {
    if (folder_.empty()) return true;
    const std::string bytes = StateLocked().dump(2) + "\n";
    std::string temp = (folder_ / (std::string(kFileName) + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = std::string("cannot create a temp file: ") + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!ok || ::fsync(fd) != 0) {
        *error = std::string("cannot write the temp file: ") + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    ::close(fd);
    if (std::rename(temp.c_str(), File().c_str()) != 0) {
        *error = std::string("cannot replace the file: ") + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    writeFailing_ = false;
    return true;
}

void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    bool replaced = false;
    for (NotificationChannel& c : channels_) {
        if (c.id == channel.id) {
            c = channel;
            replaced = true;
        }
    }
    if (!replaced) {
        if (channels_.size() >= kMaxChannels) channels_.erase(channels_.begin());
        channels_.push_back(channel);
    }
    std::string error;
    if (!WriteLocked(&error)) ReportLocked("the notification channel was not saved: " + error);
}

int LocalNotifications::Schedule(const LocalNotification& notification, const std::string& channelId) {
    std::lock_guard lock(mutex_);
    LoadLocked();
    if (scheduled_.size() >= kMaxScheduled) throw std::runtime_error("the notification schedule is full");
    if (nextId_ == INT32_MAX) throw std::runtime_error("no notification id left");
    ScheduledNotification entry;
    entry.id = nextId_;
    entry.channel = channelId;
    entry.notification = notification;
    entry.fireEpoch = EpochSeconds(device::Device::Current().GetClock().UtcFromLocal(notification.fireTime));
    scheduled_.push_back(entry);
    ++nextId_;
    std::string error;
    if (!WriteLocked(&error)) {
        scheduled_.pop_back();
        --nextId_;
        throw std::runtime_error("the notification was not saved: " + error);
    }
    return entry.id;
}

void LocalNotifications::CancelAll() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    scheduled_.clear();
    std::string error;
    if (!WriteLocked(&error)) ReportLocked("the cancelled notifications were not saved: " + error);
}

int LocalNotifications::ShowDue(device::TimePoint utcNow) {
    const int64_t now = EpochSeconds(utcNow);
    std::vector<ScheduledNotification> due;
    {
        std::lock_guard lock(mutex_);
        LoadLocked();
        for (const ScheduledNotification& s : scheduled_)
            if (!s.shown && s.fireEpoch <= now && s.fireEpoch >= runStartEpoch_) due.push_back(s);
    }
    if (due.empty()) return 0;
    // The desktop is asked outside the lock: a slow session bus must not hold up the worker.
    const bool desktop = gDesktopDisplay;
    std::vector<std::string> how;
    for (const ScheduledNotification& s : due) {
        if (!desktop) how.push_back("recorded");
        else how.push_back(ShowDesktopNotification(s.notification.title, s.notification.text) ? "desktop" : "unavailable");
    }
    std::lock_guard lock(mutex_);
    int shown = 0;
    for (size_t i = 0; i < due.size(); ++i) {
        for (ScheduledNotification& s : scheduled_) {
            if (s.id != due[i].id || s.shown) continue;
            s.shown = true;
            s.shownAt = now;
            s.shownBy = how[i];
            ++shown;
        }
    }
    std::string error;
    if (shown > 0 && !WriteLocked(&error)) ReportLocked("the shown notifications were not saved: " + error);
    return shown;
}

std::vector<NotificationChannel> LocalNotifications::Channels() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    return channels_;
}

std::vector<ScheduledNotification> LocalNotifications::Scheduled() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    return scheduled_;
}

json LocalNotifications::ToJson() {
    std::lock_guard lock(mutex_);
    LoadLocked();
    return StateLocked();
}

} // namespace mb::sdk
