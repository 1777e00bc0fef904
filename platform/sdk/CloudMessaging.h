// The push-messaging service, standing in on the desktop: a registration token and incoming
// messages arrive as events that handlers subscribe to. Nothing here talks to a server; tests
// and the headless driver raise the events. Any thread: handlers run on the raising thread,
// outside the service's lock.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace mb::sdk {

/// The one sender of the service's events, as the handlers get it.
struct CloudMessagingSender {
    std::string name = "FirebaseMessaging";
};

struct TokenReceivedEventArgs {
    std::string Token;
};

struct FirebaseMessage {
    std::string From;
    std::string MessageId;
    std::map<std::string, std::string> Data;
};

struct MessageReceivedEventArgs {
    FirebaseMessage Message;
};

class CloudMessaging {
public:
    using TokenHandler = std::function<void(const CloudMessagingSender&, const TokenReceivedEventArgs&)>;
    using MessageHandler = std::function<void(const CloudMessagingSender&, const MessageReceivedEventArgs&)>;

    /// Adds a handler; returns its id for Unsubscribe.
    static int SubscribeTokenReceived(TokenHandler handler);
    static int SubscribeMessageReceived(MessageHandler handler);
    /// Removes the handler of that id (either event); an unknown id does nothing.
    static void Unsubscribe(int id);

    /// Delivers a token or a message to every handler subscribed now, in subscription order.
    static void RaiseTokenReceived(const std::string& token);
    static void RaiseMessageReceived(const FirebaseMessage& message);

    /// How many handlers each event has (tests).
    static int TokenHandlerCount();
    static int MessageHandlerCount();
};

} // namespace mb::sdk
