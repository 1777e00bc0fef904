// Keys and paths of the database tree: which keys are legal, how paths split and join, the order
// in which children are listed, and the percent-encoding of a key inside a REST address.
// Shared by the in-process backend, the REST client and the loopback server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mb::firebase::core {

/// Most levels a path plus the value written at it may have.
inline constexpr int kMaxDepth = 32;
/// Longest key in bytes.
inline constexpr size_t kMaxKeyBytes = 768;

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view text);
/// True when `key` may name a node: valid UTF-8, not empty, not too long, none of . $ # [ ] / or control characters.
bool IsValidKey(const std::string& key);
/// Splits "a/b/c" into its keys, dropping empty pieces (so "/a//b/" is "a", "b").
std::vector<std::string> SplitPath(const std::string& path);
/// Joins keys with "/"; the root is "".
std::string JoinPath(const std::vector<std::string>& keys);
/// The first key that IsValidKey refuses, or "" when all are valid (an empty key reports as "(empty)",
/// one that is not UTF-8 as "(not UTF-8)", so the report can always go into a JSON answer).
std::string FirstInvalidKey(const std::vector<std::string>& keys);
/// Orders child keys as the database lists them: 32-bit integer keys first by value, then the rest by bytes.
bool KeyLess(const std::string& a, const std::string& b);
/// Percent-encodes every byte outside A-Z a-z 0-9 - _ ~ so a key can never reach another node.
std::string PercentEncode(const std::string& key);
/// Decodes %XX escapes; false when an escape is malformed.
bool PercentDecode(const std::string& text, std::string* out);

} // namespace mb::firebase::core
