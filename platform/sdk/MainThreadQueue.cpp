// A locked vector swapped out whole at each drain.
#include "platform/sdk/MainThreadQueue.h"

#include <mutex>
#include <vector>

namespace mb::sdk {
namespace {

std::mutex& QueueMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> queue;
    return queue;
}

} // namespace

void PostToMainThread(std::function<void()> callback) {
    std::lock_guard lock(QueueMutex());
    Queue().push_back(std::move(callback));
}

void DrainMainThreadQueue() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(QueueMutex());
        due.swap(Queue());
    }
    for (auto& callback : due) callback();
}

void ClearMainThreadQueue() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(QueueMutex());
    dropped.swap(Queue());
}

} // namespace mb::sdk
