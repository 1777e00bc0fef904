// Sequences: resumable routines written as C++20 coroutines that wait for the end of the
// frame, for seconds of game time, for the next frame, or until a condition holds.
//
//   Sequence CS_PreScene::CRT_Start() {
//       co_await WaitForSeconds{0.1};
//       SceneManager::LoadScene("Scene_Master", LoadMode::Single);
//   }
//   StartSequence("CRT_Start", CRT_Start());   // the first segment runs inside this call
//
// A sequence belongs to the component that started it and ends with it: when the component is
// destroyed or its object hidden, the coroutine is destroyed at its current wait.
#pragma once

#include "platform/engine/GameTime.h"

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace mb::engine {

/// Resumes in the end-of-frame phase (after rendering) of the frame in which it was awaited.
struct WaitForEndOfFrame {};
/// Resumes in the sequence phase of the next frame.
struct WaitForNextFrame {};
/// Resumes in the first sequence phase, from the next frame on, when game time has advanced
/// by at least `seconds` (game time stands still while the time scale is 0).
struct WaitForSeconds {
    double seconds = 0;
};
/// Resumes in the first sequence phase, from the next frame on, in which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
};

/// What a suspended sequence waits for; read by the scheduler.
struct Wait {
    enum class Kind { None, EndOfFrame, NextFrame, Seconds, Until, Child };
    Kind kind = Kind::None;
    GameTime until;
    std::function<bool()> condition;
    std::shared_ptr<bool> childDone;
    uint64_t frame = 0;       // frame in which the wait began
    bool afterEndOfFrame = false;
};

/// Names a started sequence; awaiting it waits until it ends.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::shared_ptr<bool> done) : done_(std::move(done)) {}
    /// True once the sequence has run to its end or was stopped (an empty handle is done).
    bool done() const { return !done_ || *done_; }
    std::shared_ptr<bool> doneFlag() const { return done_; }

private:
    std::shared_ptr<bool> done_;
};

class Sequence {
public:
    struct promise_type {
        Wait wait;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(WaitForNextFrame);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitUntil w);
        struct ChildAwaiter {
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        ChildAwaiter await_transform(SequenceHandle child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    /// Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_ = nullptr;
};

} // namespace mb::engine
