// The reminders manager of the master scene: the notification channel, the seven daily
// reminders scheduled when play loses focus and cancelled on resume, and the push events.
#pragma once

#include "platform/device/Clock.h"
#include "platform/engine/Component.h"
#include "platform/sdk/CloudMessaging.h"

#include <string>

class CS_PushController : public mb::engine::Component {
public:
    static mb::engine::Ref<CS_PushController> PushController;

    static inline const std::string CHANNEL_ID = "my_channel_id";

    /// Cancels what an earlier run left, subscribes the push handlers and registers the channel.
    /// Once per run, on the backend's worker thread.
    static void InitializePush();
    /// Removes every reminder, scheduled and shown; any thread.
    static void CancelAllNotifications();
    /// Schedules one reminder at the local wall-clock `time`; a failure is logged, not thrown.
    static void SendNotification(const std::string& title, const std::string& explain, mb::device::TimePoint time);

    /// The push handlers: they only log.
    static void OnTokenReceived(const mb::sdk::CloudMessagingSender& sender, const mb::sdk::TokenReceivedEventArgs& token);
    static void OnMessageReceived(const mb::sdk::CloudMessagingSender& sender, const mb::sdk::MessageReceivedEventArgs& e);

    /// The first of the seven reminder times for a loss of focus at local wall-clock `now`:
    /// today's 12:30:00, or tomorrow's from 12:30:00 on.
    static mb::device::TimePoint FirstReminderTime(mb::device::TimePoint now);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool paused) override;
};
