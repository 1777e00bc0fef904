// Daily reminders: each loss of focus during play adds seven, one a day at 12:30 local time,
// and every resume removes them all. The push handlers only log.
#include "Script/CS_PushController.h"

#include "Script/CS_GameInstance.h"
#include "Script/Game/CS_PlayController.h"
#include "Script/LocalizedText.h"
#include "platform/device/Device.h"
#include "platform/engine/Scene.h"
#include "platform/log/Log.h"
#include "platform/sdk/LocalNotifications.h"

#include <exception>
#include <mutex>
#include <vector>

using mb::sdk::CloudMessaging;
using mb::sdk::LocalNotifications;

mb::engine::Ref<CS_PushController> CS_PushController::PushController;

namespace {

// The handlers' subscriptions, dropped with the component so that a later run in the same
// process does not log every event twice.
std::mutex gSubscriptionsMutex;
std::vector<int> gSubscriptions;

} // namespace

void CS_PushController::Start() { PushController = this; }

void CS_PushController::OnDestroy() {
    std::lock_guard lock(gSubscriptionsMutex);
    for (int id : gSubscriptions) CloudMessaging::Unsubscribe(id);
    gSubscriptions.clear();
}

// The desktop has no service that fires a reminder while the game is closed; while it runs,
// this shows the ones whose time has come.
void CS_PushController::Update() {
    LocalNotifications::Current().ShowDue(mb::device::Device::Current().UtcNow());
}

void CS_PushController::InitializePush() {
    mb::log::Info("InitializePush");
    CancelAllNotifications();
    {
        std::lock_guard lock(gSubscriptionsMutex);
        for (int id : gSubscriptions) CloudMessaging::Unsubscribe(id);
        gSubscriptions.clear();
        gSubscriptions.push_back(CloudMessaging::SubscribeTokenReceived(&CS_PushController::OnTokenReceived));
        gSubscriptions.push_back(CloudMessaging::SubscribeMessageReceived(&CS_PushController::OnMessageReceived));
    }
    mb::sdk::NotificationChannel channel;
    channel.id = CHANNEL_ID;
    channel.name = "ChannelName";
    channel.description = "Default Description";
    channel.importance = 4;
    channel.group = "";
    channel.canBypassDnd = false;
    channel.canShowBadge = false;
    channel.enableLights = false;
    channel.enableVibration = false;
    channel.vibrationPattern = {};
    channel.lockScreenVisibility = 0;
    LocalNotifications::Current().RegisterChannel(channel);
}

void CS_PushController::CancelAllNotifications() {
    mb::log::Info("CancelAllNotifications");
    LocalNotifications::Current().CancelAll();
}

void CS_PushController::SendNotification(const std::string& title, const std::string& explain, mb::device::TimePoint time) {
    try {
        mb::sdk::LocalNotification reminder;
        reminder.title = title;
        reminder.text = explain;
        reminder.smallIcon = "icon_0";
        reminder.largeIcon = "icon_1";
        reminder.fireTime = time;
        reminder.showInForeground = true;
        reminder.repeatIntervalSeconds = 0;
        LocalNotifications::Current().Schedule(reminder, CHANNEL_ID);
    } catch (const std::exception& e) {
        mb::log::Error(std::string("SendNotification failed: ") + e.what());
    }
}

mb::device::TimePoint CS_PushController::FirstReminderTime(mb::device::TimePoint now) {
    using namespace std::chrono;
    mb::device::TimePoint first = floor<days>(now) + hours{12} + minutes{30};
    if (now >= first) first += days{1};
    return first;
}

void CS_PushController::OnApplicationFocus(bool focus) {
    CS_PlayController* play = CS_PlayController::PlayController.get();
    const bool playLive = play && play->gameObject()->scene() && play->gameObject()->scene()->isLoaded();
    const CS_GameInstance* root = CS_GameInstance::GameInstance.get();
    if (!playLive || !root || !root->TextTable) return;

    mb::log::Info(std::string("Push OnApplicationFocus : ") + (focus ? "True" : "False"));
    if (focus) return;

    const mb::device::TimePoint first = FirstReminderTime(mb::device::Device::Current().LocalNow());
    // The language is the one of this moment for all seven.
    const std::string title = GetLocalizedText("LocalPush_Title");
    const std::string explain = GetLocalizedText("LocalPush_Script");
    for (int i = 0; i < 7; ++i) SendNotification(title, explain, first + std::chrono::days{i});
}

void CS_PushController::OnApplicationPause(bool paused) {
    if (!paused) CancelAllNotifications();
}

void CS_PushController::OnTokenReceived(const mb::sdk::CloudMessagingSender&, const mb::sdk::TokenReceivedEventArgs&) {
    mb::log::Info("Received a push registration token");
}

void CS_PushController::OnMessageReceived(const mb::sdk::CloudMessagingSender&, const mb::sdk::MessageReceivedEventArgs& e) {
    mb::log::Info("Received a new message from: " + e.Message.From);
}
