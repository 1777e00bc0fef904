// A backend request that completes later. The game's sequences poll IsCompleted() once per
// frame; the answer becomes visible to the main thread only when Backend::Pump() publishes it,
// never inside the call that made the request. Continuations attached with ContinueOnWorker run
// on the backend's worker thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace mb::firebase {

/// The result of a request that answers with no value.
struct Nothing {};

namespace detail {
/// True on a backend worker thread.
bool OnWorkerThread();

class TaskStateBase {
public:
    virtual ~TaskStateBase() = default;
    bool Visible() const {
        return published.load(std::memory_order_acquire) ||
               (done.load(std::memory_order_acquire) && OnWorkerThread());
    }
    std::atomic<bool> done{false};       // the answer has arrived (worker side)
    std::atomic<bool> published{false};  // Pump has shown it to the main thread
    bool faulted = false;
    std::string error;
    std::mutex mutex;
    std::vector<std::function<void()>> continuations;
    std::function<void(std::function<void()>)> postToWorker;
};

template <class T>
class TaskState : public TaskStateBase {
public:
    T result{};
};
} // namespace detail

/// A request's handle; cheap to copy; all copies see the same answer.
template <class T>
class Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    /// True once the answer is published (on the worker thread: once it has arrived).
    bool IsCompleted() const { return state_ && state_->Visible(); }
    /// True when completed with an error.
    bool IsFaulted() const { return IsCompleted() && state_->faulted; }
    /// The answer; a default value until completed without fault.
    const T& Result() const {
        static const T empty{};
        return IsCompleted() && !state_->faulted ? state_->result : empty;
    }
    /// The error text of a faulted request; "" otherwise.
    const std::string& Error() const {
        static const std::string none;
        return IsFaulted() ? state_->error : none;
    }
    /// Runs `fn` on the worker thread once the answer has arrived; never on the calling thread.
    void ContinueOnWorker(std::function<void(const Task<T>&)> fn) const {
        if (!state_) return;
        std::unique_lock lock(state_->mutex);
        if (!state_->done.load(std::memory_order_acquire)) {
            // Kept by the task itself, so it holds the task only weakly: a request that never
            // answers (its backend gone) must not keep itself alive. Whoever completes the task
            // holds it while the continuations run.
            std::weak_ptr<detail::TaskState<T>> weak = state_;
            state_->continuations.push_back([weak, fn = std::move(fn)]() {
                if (auto state = weak.lock()) fn(Task<T>(std::move(state)));
            });
            return;
        }
        lock.unlock();
        auto self = *this;
        if (state_->postToWorker) state_->postToWorker([self, fn = std::move(fn)]() { fn(self); });
    }

    const std::shared_ptr<detail::TaskState<T>>& State() const { return state_; }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

} // namespace mb::firebase
