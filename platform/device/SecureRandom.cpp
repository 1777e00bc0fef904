// Random sources. Range rejects the few lowest draws that would make some results more
// likely than others, the same way arc4random_uniform does.
#include "platform/device/SecureRandom.h"

#include "platform/log/Log.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <sys/random.h>

namespace mb::device {

// Turns 32-bit draws from NextUInt32 into unbiased ranges. The kernel source tries getrandom, then
// /dev/urandom, then std::random_device; the seeded one steps a 64-bit state under a mutex, so its
// sequence repeats for a given seed.
std::uint32_t SecureRandom::Range(std::uint32_t n) {
    if (n <= 1) return 0;
    // 2^32 mod n: draws below it would wrap unevenly.
    const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
    for (;;) {
        const std::uint32_t draw = NextUInt32();
        // For n = 10 the threshold is 6: draws 0 to 5 are redrawn, leaving 4294967290 values,
        // exactly 429496729 for each result.
        if (draw >= threshold) return draw % n;
    }
}

std::uint32_t DesktopSecureRandom::NextUInt32() {
    std::uint32_t value = 0;
    for (;;) {
        const ssize_t got = ::getrandom(&value, sizeof value, 0);
        if (got == static_cast<ssize_t>(sizeof value)) return value;
        // A signal can interrupt the call before any bytes arrive; that is no failure of the
        // source, so it is retried.
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    if (std::FILE* urandom = std::fopen("/dev/urandom", "rb")) {
        const std::size_t got = std::fread(&value, sizeof value, 1, urandom);
        std::fclose(urandom);
        if (got == 1) return value;
    }
    static std::once_flag warned;
    std::call_once(warned, [] { mb::log::Error("secure random: the kernel's random source failed; using std::random_device"); });
    static std::mutex fallbackMutex;
    static std::random_device fallback;
    // std::random_device makes no promise for concurrent calls on one object, so callers take
    // turns.
    std::lock_guard lock(fallbackMutex);
    return static_cast<std::uint32_t>(fallback());
}

std::uint32_t SeededRandom::NextUInt32() {
    std::lock_guard lock(mutex_);
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 32);
}

} // namespace mb::device
