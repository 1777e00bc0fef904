// The push-messaging stand-in's handler lists. A raise takes a copy of the list so that a
// handler may subscribe or unsubscribe without deadlocking.
#include "platform/sdk/CloudMessaging.h"

#include <mutex>
#include <utility>
#include <vector>

namespace mb::sdk {

namespace {

std::mutex gMutex;
int gNextId = 1;
std::vector<std::pair<int, CloudMessaging::TokenHandler>> gTokenHandlers;
std::vector<std::pair<int, CloudMessaging::MessageHandler>> gMessageHandlers;

template <class List>
void RemoveId(List& list, int id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first == id) {
            list.erase(it);
            return;
        }
    }
}

} // namespace

int CloudMessaging::SubscribeTokenReceived(TokenHandler handler) {
    std::lock_guard lock(gMutex);
    gTokenHandlers.emplace_back(gNextId, std::move(handler));
    return gNextId++;
}

int CloudMessaging::SubscribeMessageReceived(MessageHandler handler) {
    std::lock_guard lock(gMutex);
    gMessageHandlers.emplace_back(gNextId, std::move(handler));
    return gNextId++;
}

void CloudMessaging::Unsubscribe(int id) {
    std::lock_guard lock(gMutex);
    RemoveId(gTokenHandlers, id);
    RemoveId(gMessageHandlers, id);
}

namespace {

// Handlers run on a copy taken under the lock, so one may subscribe or unsubscribe while it runs.
template <class Handler, class Args>
void Raise(const std::vector<std::pair<int, Handler>>& list, const Args& args) {
    std::vector<std::pair<int, Handler>> handlers;
    {
        std::lock_guard lock(gMutex);
        handlers = list;
    }
    const CloudMessagingSender sender;
    for (auto& [id, handler] : handlers)
        if (handler) handler(sender, args);
}

} // namespace

void CloudMessaging::RaiseTokenReceived(const std::string& token) { Raise(gTokenHandlers, TokenReceivedEventArgs{token}); }

void CloudMessaging::RaiseMessageReceived(const FirebaseMessage& message) {
    Raise(gMessageHandlers, MessageReceivedEventArgs{message});
}

int CloudMessaging::TokenHandlerCount() {
    std::lock_guard lock(gMutex);
    return static_cast<int>(gTokenHandlers.size());
}

int CloudMessaging::MessageHandlerCount() {
    std::lock_guard lock(gMutex);
    return static_cast<int>(gMessageHandlers.size());
}

} // namespace mb::sdk
