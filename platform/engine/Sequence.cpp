// The coroutine side of sequences: each await records what the sequence waits for, and the
// scheduler in EngineCore reads it to decide when to resume.
#include "platform/engine/Sequence.h"

#include "platform/engine/EngineCore.h"
#include "platform/log/Log.h"

#include <exception>

namespace mb::engine {
namespace {

Wait Begin(Wait::Kind kind) {
    Wait w;
    w.kind = kind;
    w.frame = Core().frame;
    w.afterEndOfFrame = Core().inEndOfFrame;
    return w;
}

} // namespace

void Sequence::promise_type::unhandled_exception() {
    // No exception crosses a frame: the sequence ends here and the failure is logged once.
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error(std::string("sequence ended by an exception: ") + e.what());
    } catch (...) {
        log::Error("sequence ended by an unknown exception");
    }
}

std::suspend_always Sequence::promise_type::await_transform(WaitForEndOfFrame) {
    wait = Begin(Wait::Kind::EndOfFrame);
    return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitForNextFrame) {
    wait = Begin(Wait::Kind::NextFrame);
    return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitForSeconds w) {
    wait = Begin(Wait::Kind::Seconds);
    wait.until = Time::time() + w.seconds;
    return {};
}

std::suspend_always Sequence::promise_type::await_transform(WaitUntil w) {
    wait = Begin(Wait::Kind::Until);
    wait.condition = std::move(w.condition);
    return {};
}

Sequence::promise_type::ChildAwaiter Sequence::promise_type::await_transform(SequenceHandle child) {
    if (child.done()) return {true};
    wait = Begin(Wait::Kind::Child);
    wait.childDone = child.doneFlag();
    return {false};
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

} // namespace mb::engine
