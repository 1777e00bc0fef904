// The cryptographic random source (the nickname's random characters draw from it), and a
// seeded stand-in so that tests and headless runs repeat byte for byte.
#pragma once

#include <cstdint>
#include <mutex>

namespace mb::device {

/// A source of uniform 32-bit numbers.
class SecureRandom {
public:
    virtual ~SecureRandom() = default;
    /// The next uniform number over the whole 32-bit range; any thread.
    virtual std::uint32_t NextUInt32() = 0;
    /// A uniform number in [0, n), without modulo bias; 0 when n is 0 or 1. Any thread.
    std::uint32_t Range(std::uint32_t n);
};

/// The kernel's random source (getrandom, else /dev/urandom).
class DesktopSecureRandom final : public SecureRandom {
public:
    std::uint32_t NextUInt32() override;
};

/// A deterministic sequence from a 64-bit seed (splitmix64); the same seed gives the same numbers on every machine.
class SeededRandom final : public SecureRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint32_t NextUInt32() override;

private:
    std::mutex mutex_;
    std::uint64_t state_;
};

} // namespace mb::device
