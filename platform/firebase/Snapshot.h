// A node's value as one read saw it: whether it exists, its value, its key and its children in
// the database's key order (32-bit integer keys first by value, then the others by bytes).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb::firebase {

class Snapshot {
public:
    Snapshot() = default;
    Snapshot(std::string key, nlohmann::json value);

    /// True when the node holds a value.
    bool Exists() const { return !value_.is_null(); }
    /// The node's key ("" for the root).
    const std::string& Key() const { return key_; }
    /// The node's value; null when absent.
    const nlohmann::json& Value() const { return value_; }
    /// The value's text form: a text as stored, a number or bool as written; "" when absent, a map or an array.
    std::string ValueText() const;
    /// True when the child at `path` ("a/b" allowed) exists.
    bool HasChild(const std::string& path) const { return Child(path).Exists(); }
    /// The child at `path`; a non-existent snapshot when absent.
    Snapshot Child(const std::string& path) const;
    /// The children in key order (an array's are its indices, null entries left out); empty for a plain value.
    std::vector<Snapshot> Children() const;

private:
    std::string key_;
    nlohmann::json value_;
};

} // namespace mb::firebase
