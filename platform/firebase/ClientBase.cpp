// The request machinery of both backend clients (see ClientBase.h).
#include "platform/firebase/ClientBase.h"

#include "platform/log/Log.h"

namespace mb::firebase {

namespace {
thread_local bool tl_onWorker = false;
} // namespace

bool detail::OnWorkerThread() { return tl_onWorker; }

ClientBase::ClientBase(bool staged) : staged_(staged) {
    worker_ = std::thread([this] { WorkerLoop(); });
}

ClientBase::~ClientBase() { StopWorker(); }

void ClientBase::StopWorker() {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void ClientBase::WorkerLoop() {
    tl_onWorker = true;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty() && stop_) return;
        auto job = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        lock.unlock();
        job();
        lock.lock();
        running_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

void ClientBase::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (staged_) {
            staging_.push_back(std::move(job));
            return;
        }
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ClientBase::MarkDone(const std::shared_ptr<detail::TaskStateBase>& state, bool publishNow) {
    std::vector<std::function<void()>> continuations;
    {
        std::lock_guard lock(state->mutex);
        state->done.store(true, std::memory_order_release);
        // The local backend completes answers only while the main thread waits in Pump, so it may
        // publish here; REST answers wait for the next Pump.
        if (publishNow) state->published.store(true, std::memory_order_release);
        continuations.swap(state->continuations);
    }
    for (auto& c : continuations) c();
}

void ClientBase::Deliver(const std::shared_ptr<detail::TaskStateBase>& state, std::function<void()> apply) {
    int delay = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto it = delayed_.begin(); it != delayed_.end(); ++it) {
            if (it->first == state.get()) {
                delay = it->second;
                delayed_.erase(it);
                break;
            }
        }
    }
    if (staged_ && delay > 0) {
        held_.push_back({state, std::move(apply), delay});
        return;
    }
    apply();
    MarkDone(state, staged_);
}

void ClientBase::FailTask(const std::shared_ptr<detail::TaskStateBase>& state, const std::string& error) {
    Deliver(state, [state, error] {
        state->faulted = true;
        state->error = error;
    });
}

void ClientBase::Pump() {
    if (staged_) {
        {
            // Between pumps the worker is idle (staged jobs only reach it here), so held_ is
            // stable; with nothing staged or held there is nothing to hand over or publish.
            std::lock_guard lock(mutex_);
            if (staging_.empty() && held_.empty()) return;
        }
        std::vector<std::function<void()>> batch;
        // Held answers come due first, then the requests issued since the last Pump, in issue order.
        batch.push_back([this] {
            std::vector<Held> due;
            for (auto it = held_.begin(); it != held_.end();) {
                if (--it->pumpsLeft <= 0) {
                    due.push_back(std::move(*it));
                    it = held_.erase(it);
                } else {
                    ++it;
                }
            }
            for (auto& h : due) {
                h.apply();
                MarkDone(h.state, true);
            }
        });
        std::unique_lock lock(mutex_);
        for (auto& job : staging_) batch.push_back(std::move(job));
        staging_.clear();
        for (auto& job : batch) queue_.push_back(std::move(job));
        wake_.notify_one();
        idle_.wait(lock, [this] { return stop_ || (queue_.empty() && !running_); });
    }
    std::lock_guard lock(mutex_);
    for (auto it = inflight_.begin(); it != inflight_.end();) {
        if ((*it)->done.load(std::memory_order_acquire)) {
            (*it)->published.store(true, std::memory_order_release);
            it = inflight_.erase(it);
        } else {
            ++it;
        }
    }
}

bool ClientBase::RunUpdate(const TransactionUpdate& update, const nlohmann::json& current,
                           std::optional<nlohmann::json>* next, std::string* why) {
    try {
        *next = update ? update(current) : std::nullopt;
        return true;
    } catch (const std::exception& e) {
        *why = std::string("the transaction's update failed: ") + e.what();
    } catch (...) {
        *why = "the transaction's update failed";
    }
    log::Error("firebase: " + *why);
    return false;
}

void ClientBase::StoreFetchedConfig(const nlohmann::json& entries) {
    std::map<std::string, std::string> values;
    if (entries.is_object()) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            values[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
        }
    }
    std::lock_guard lock(configMutex_);
    fetchedConfig_ = std::move(values);
    hasFetchedConfig_ = true;
}

Task<bool> ClientBase::ActivateRemoteConfigAsync() {
    auto task = NewTask<bool>();
    Enqueue([this, task] {
        bool changed = false;
        {
            std::lock_guard lock(configMutex_);
            if (hasFetchedConfig_) {
                changed = activeConfig_ != fetchedConfig_;
                activeConfig_ = fetchedConfig_;
            }
        }
        Succeed(task, changed);
    });
    return task;
}

std::string ClientBase::GetRemoteConfigValue(const std::string& key) const {
    std::lock_guard lock(configMutex_);
    auto it = activeConfig_.find(key);
    return it == activeConfig_.end() ? "" : it->second;
}

} // namespace mb::firebase
