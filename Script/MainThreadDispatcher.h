// Carries work from any thread to the main thread: the action runs in the next frame of a live
// dispatcher component, in the order handed over.
#pragma once

#include "platform/engine/Component.h"

#include <deque>
#include <functional>
#include <mutex>

class MainThreadDispatcher : public mb::engine::Component {
public:
    /// Queues `action` for the main thread; any thread; returns at once.
    static void Execute(std::function<void()> action);
    /// Actions waiting (tests).
    static size_t Pending();

protected:
    /// Runs every queued action, those queued meanwhile included; an action that throws ends
    /// this frame's run and the rest wait for the next frame.
    void Update() override;

private:
    struct Queue {
        std::mutex lock;
        std::deque<std::function<void()>> actions;
    };
    static Queue& _executionQueue();
};
