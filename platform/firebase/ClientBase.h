// What both backend clients share: the single worker thread that runs every request in order,
// the staging that makes the local backend's answers arrive exactly one Pump() later, answers
// held back by the delay hook, and the publication of finished answers to the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/firebase/Backend.h"

namespace mb::firebase {

class ClientBase : public Backend {
public:
    ~ClientBase() override;
    void Pump() override;
    Task<bool> ActivateRemoteConfigAsync() override;
    std::string GetRemoteConfigValue(const std::string& key) const override;

protected:
    /// `staged`: requests wait for the next Pump() (local); otherwise they start at once (REST).
    explicit ClientBase(bool staged);
    /// Stops the worker; derived destructors call it before their members go.
    void StopWorker();

    /// A new pending request whose continuations post to this client's worker.
    template <class T>
    Task<T> NewTask() {
        auto state = std::make_shared<detail::TaskState<T>>();
        state->postToWorker = [this](std::function<void()> job) { Enqueue(std::move(job)); };
        {
            std::lock_guard lock(mutex_);
            inflight_.push_back(state);
            if (answerDelay_ > 0) delayed_.emplace_back(state.get(), answerDelay_);
        }
        return Task<T>(state);
    }
    /// Queues `job` for the worker (any thread).
    void Enqueue(std::function<void()> job);
    /// Completes a request on the worker with a result; the delay hook may hold it back.
    template <class T>
    void Succeed(const Task<T>& task, T result) {
        auto state = task.State();
        Deliver(state, [state, result = std::move(result)]() mutable { state->result = std::move(result); });
    }
    /// Completes a request on the worker with an error.
    void FailTask(const std::shared_ptr<detail::TaskStateBase>& state, const std::string& error);
    /// Keeps a fetched set of remote-configuration values (texts; other JSON values as their
    /// JSON text) until the next activation. Worker thread.
    void StoreFetchedConfig(const nlohmann::json& entries);
    /// Calls a transaction's update function (worker thread); false with `why` when it threw, so a
    /// throwing caller faults its own request instead of the worker.
    static bool RunUpdate(const TransactionUpdate& update, const nlohmann::json& current,
                          std::optional<nlohmann::json>* next, std::string* why);
    /// Pumps that new answers are held for (the local delay hook).
    void SetAnswerDelay(int pumps) {
        std::lock_guard lock(mutex_);
        answerDelay_ = pumps;
    }

private:
    void Deliver(const std::shared_ptr<detail::TaskStateBase>& state, std::function<void()> apply);
    static void MarkDone(const std::shared_ptr<detail::TaskStateBase>& state, bool publishNow);
    void WorkerLoop();

    struct Held {
        std::shared_ptr<detail::TaskStateBase> state;
        std::function<void()> apply;
        int pumpsLeft;
    };

    const bool staged_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;     // jobs the worker runs next
    std::vector<std::function<void()>> staging_;  // local: jobs waiting for the next Pump
    std::vector<std::shared_ptr<detail::TaskStateBase>> inflight_;
    std::vector<Held> held_;                      // worker only
    int answerDelay_ = 0;                         // applies to requests issued while it is set
    std::vector<std::pair<const detail::TaskStateBase*, int>> delayed_;  // the delay each such request got
    bool running_ = false;
    bool stop_ = false;
    std::thread worker_;

    mutable std::mutex configMutex_;
    std::map<std::string, std::string> fetchedConfig_, activeConfig_;
    bool hasFetchedConfig_ = false;
};

} // namespace mb::firebase
