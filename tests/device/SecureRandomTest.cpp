// Random sources: Range stays in bounds and rejects the draws that would bias it, the kernel
// source spreads evenly, and a seed repeats the same numbers on every machine.
#include "platform/device/SecureRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace mb::device {
namespace {

// Answers a scripted list of draws, so a test sees which ones Range keeps.
class ScriptedRandom final : public SecureRandom {
public:
    explicit ScriptedRandom(std::deque<std::uint32_t> draws) : draws_(std::move(draws)) {}
    std::uint32_t NextUInt32() override {
        ++used;
        const std::uint32_t draw = draws_.front();
        draws_.pop_front();
        return draw;
    }
    int used = 0;

private:
    std::deque<std::uint32_t> draws_;
};

TEST(SecureRandomTest, RangeStaysBelowItsBound) {
    SeededRandom random(7);
    for (const std::uint32_t n : {2u, 3u, 7u, 10u, 62u, 1000u, 0x80000001u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 2000; ++i) {
            ASSERT_LT(random.Range(n), n) << "n = " << n;
        }
    }
    EXPECT_EQ(random.Range(0), 0u);
    EXPECT_EQ(random.Range(1), 0u);
}

struct RejectCase {
    std::uint32_t n;
    std::deque<std::uint32_t> draws;
    std::uint32_t expected;
    int used;
};

TEST(SecureRandomTest, RangeRejectsTheUnevenLowDraws) {
    const std::vector<RejectCase> cases = {
        // 2^32 mod 3 == 1: only the draw 0 is thrown away.
        {3, {0, 5}, 2, 2},
        {3, {1}, 1, 1},
        // 2^32 mod (2^31 + 1) == 2^31 - 1: everything below it is thrown away.
        {0x80000001u, {0x7FFFFFFEu, 0u, 0x7FFFFFFFu}, 0x7FFFFFFFu, 3},
        {0x80000001u, {0xFFFFFFFFu}, 0x7FFFFFFEu, 1},
        // A power of two divides 2^32: nothing is thrown away.
        {16, {0}, 0, 1},
    };
    for (const RejectCase& c : cases) {
        ScriptedRandom random(c.draws);
        EXPECT_EQ(random.Range(c.n), c.expected) << "n = " << c.n;
        EXPECT_EQ(random.used, c.used) << "n = " << c.n;
    }
}

TEST(SecureRandomTest, DesktopSourceSpreadsEvenly) {
    DesktopSecureRandom random;
    constexpr std::uint32_t kBuckets = 62;
    constexpr int kPerBucket = 1000;
    std::vector<int> counts(kBuckets, 0);
    for (int i = 0; i < static_cast<int>(kBuckets) * kPerBucket; ++i) ++counts[random.Range(kBuckets)];
    // About 6.5 standard deviations either side: a working source never leaves this band.
    for (std::uint32_t b = 0; b < kBuckets; ++b) {
        EXPECT_GT(counts[b], 800) << "bucket " << b;
        EXPECT_LT(counts[b], 1200) << "bucket " << b;
    }
    int highBitSet = 0;
    for (int i = 0; i < 1000; ++i) highBitSet += (random.NextUInt32() >> 31) & 1u;
    EXPECT_GT(highBitSet, 400);
    EXPECT_LT(highBitSet, 600);
}

TEST(SeededRandomTest, SameSeedSameNumbersEverywhere) {
    SeededRandom a(42);
    SeededRandom b(42);
    SeededRandom other(43);
    int differences = 0;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t draw = a.NextUInt32();
        ASSERT_EQ(draw, b.NextUInt32()) << "draw " << i;
        differences += draw != other.NextUInt32();
    }
    EXPECT_GT(differences, 90);
    // splitmix64's published first output for seed 0; pins the sequence across compilers.
    EXPECT_EQ(SeededRandom(0).NextUInt32(), 0xE220A839u);
}

} // namespace
} // namespace mb::device
