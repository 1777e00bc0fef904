#include "Script/MainThreadDispatcher.h"

#include "platform/log/Log.h"

#include <exception>

MainThreadDispatcher::Queue& MainThreadDispatcher::_executionQueue() {
    static Queue queue;   // one per process, never replaced
    return queue;
}

void MainThreadDispatcher::Execute(std::function<void()> action) {
    Queue& queue = _executionQueue();
    std::lock_guard<std::mutex> hold(queue.lock);
    queue.actions.push_back(std::move(action));
}

size_t MainThreadDispatcher::Pending() {
    Queue& queue = _executionQueue();
    std::lock_guard<std::mutex> hold(queue.lock);
    return queue.actions.size();
}

void MainThreadDispatcher::Update() {
    Queue& queue = _executionQueue();
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> hold(queue.lock);
            if (queue.actions.empty()) return;
            action = std::move(queue.actions.front());
            queue.actions.pop_front();
        }
        // Run with the lock released, so an action may queue another and a worker never waits.
        if (!action) continue;
        try {
            action();
        } catch (const std::exception& e) {
            mb::log::Error(std::string("MainThreadDispatcher: an action failed: ") + e.what());
            return;
        } catch (...) {
            mb::log::Error("MainThreadDispatcher: an action failed");
            return;
        }
    }
}
