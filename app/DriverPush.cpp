// The driver's view of the reminders (the notification service's channels and schedule) and
// its hook that raises the push-messaging events as the service would.
#include "app/HeadlessDriver.h"

#include "platform/sdk/CloudMessaging.h"
#include "platform/sdk/LocalNotifications.h"

using nlohmann::json;

namespace {

constexpr size_t kMaxPushText = 4096;

std::string ShortText(const json& request, const char* name) {
    std::string text = driver::Text(request, name);
    if (text.size() > kMaxPushText) throw DriverError(std::string("\"") + name + "\" is longer than 4096 bytes");
    return text;
}

json RaisePush(const json& request) {
    const bool hasToken = request.contains("token");
    const bool hasFrom = request.contains("from");
    if (hasToken == hasFrom) throw DriverError("give either \"token\" or \"from\"");
    if (hasToken) {
        const std::string token = ShortText(request, "token");
        mb::sdk::CloudMessaging::RaiseTokenReceived(token);
        return json::object();
    }
    mb::sdk::FirebaseMessage message;
    message.From = ShortText(request, "from");
    if (request.contains("messageId")) message.MessageId = ShortText(request, "messageId");
    if (request.contains("data")) {
        const json& data = request["data"];
        if (!data.is_object() || data.size() > 100) throw DriverError("\"data\" must be an object of at most 100 texts");
        for (const auto& [key, value] : data.items()) {
            if (!value.is_string() || key.size() > kMaxPushText || value.get_ref<const std::string&>().size() > kMaxPushText)
                throw DriverError("\"data\" values must be texts of at most 4096 bytes");
            message.Data[key] = value.get<std::string>();
        }
    }
    mb::sdk::CloudMessaging::RaiseMessageReceived(message);
    return json::object();
}

void AddNotificationState(json& state) { state["notifications"] = mb::sdk::LocalNotifications::Current().ToJson(); }

} // namespace

void AddPushDriver(HeadlessDriver& driver) {
    driver.AddCommand("push", RaisePush);
    driver.AddStateSection(AddNotificationState);
}
