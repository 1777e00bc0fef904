#include "Script/CustomIdGenerator.h"

#include "platform/device/Device.h"
#include "platform/device/SecureRandom.h"

namespace {

// 256 is a multiple of 32, so a random byte modulo 32 picks every letter equally often.
const std::string& Alphabet() {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    return alphabet;
}

} // namespace

std::string CustomIdGenerator::GenerateUniqueId(int32_t length) {
    std::string id;
    if (length <= 0) return id;
    id.reserve(static_cast<size_t>(length));
    mb::device::SecureRandom& random = mb::device::Device::Current().GetRandom();
    uint32_t bits = 0;
    int bytesLeft = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (bytesLeft == 0) {
            bits = random.NextUInt32();
            bytesLeft = 4;
        }
        const uint8_t byte = static_cast<uint8_t>(bits & 0xFF);
        bits >>= 8;
        --bytesLeft;
        id += Alphabet()[byte % 32];
    }
    return id;
}
