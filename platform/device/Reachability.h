// Network reachability: whether the game may try the online services at all.
#pragma once

#include <atomic>

namespace mb::device {

/// Tells whether a network is there.
class Reachability {
public:
    virtual ~Reachability() = default;
    /// True when the device has a network; any thread.
    virtual bool IsReachable() = 0;
};

/// True when some non-loopback interface is up, or always when `forceReachable` (a setting) says so.
class DesktopReachability final : public Reachability {
public:
    explicit DesktopReachability(bool forceReachable = false) : forceReachable_(forceReachable) {}
    bool IsReachable() override;

private:
    bool forceReachable_;
};

/// Answers a flag that tests switch.
class FixedReachability final : public Reachability {
public:
    explicit FixedReachability(bool reachable) : reachable_(reachable) {}
    bool IsReachable() override { return reachable_.load(); }
    /// Switches the answer; any thread.
    void Set(bool reachable) { reachable_.store(reachable); }

private:
    std::atomic<bool> reachable_;
};

} // namespace mb::device
