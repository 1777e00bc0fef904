// Weak handles to components and objects. A handle into an unloaded scene reads as absent
// (its liveness test is false) and never dangles, which is how the game's static manager
// handles stay safe after their scene goes.
#pragma once

#include <memory>

namespace mb::engine {

class Component;
class Object;

/// Liveness token shared by an object or component and every handle to it.
struct Life {
    bool alive = true;
};

/// A weak handle to a component of type T (or an Object).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// From a live component or object; a null pointer gives an empty handle.
    Ref(T* target) : target_(target) {
        if (target) life_ = target->LifeToken();
    }
    template <class U>
    Ref(const Ref<U>& other) : target_(other.get()) {
        if (target_) life_ = target_->LifeToken();
    }

    /// The target, or nullptr once it is destroyed.
    T* get() const {
        auto life = life_.lock();
        return (life && life->alive) ? target_ : nullptr;
    }
    /// The liveness test.
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<Life> life_;
};

} // namespace mb::engine
