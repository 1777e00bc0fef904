// SHA-256, so that the local backend keeps only digests of the tokens it hands out.
#pragma once

#include <string>

namespace mb::firebase::core {

/// Hex digest (64 lowercase characters) of `data`.
std::string Sha256Hex(const std::string& data);
/// `count` characters from [A-Za-z0-9] drawn from the system's secure random source.
std::string RandomToken(size_t count);

} // namespace mb::firebase::core
