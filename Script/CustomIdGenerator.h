// Random names for new players: characters from a 32-letter alphabet, drawn from the device's
// cryptographic random source.
#pragma once

#include <cstdint>
#include <string>

class CustomIdGenerator {
public:
    /// `length` characters, each from "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"; "" for 0 or less.
    static std::string GenerateUniqueId(int32_t length);
};
