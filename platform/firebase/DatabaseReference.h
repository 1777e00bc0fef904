// A reference to one node of the realtime database tree, by path. Cheap to copy. Every request
// goes through the backend's worker in the order issued, so writes that nobody awaits still land
// in that order.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/firebase/Snapshot.h"
#include "platform/firebase/Task.h"

namespace mb::firebase {

class Backend;

class DatabaseReference {
public:
    DatabaseReference() = default;
    DatabaseReference(Backend* backend, std::vector<std::string> keys);

    /// The reference at `path` below this one ("a/b" allowed); keys are checked when a request runs.
    DatabaseReference Child(const std::string& path) const;
    /// The child named by exactly one key, never split on '/'; use it for keys that came from the server.
    DatabaseReference ChildKey(const std::string& key) const;
    /// The node's key; "" for the root.
    std::string Key() const;
    /// The path from the root, "a/b/c"; "" for the root.
    std::string Path() const;
    /// The node's address: the database address followed by the path (never carries a token).
    std::string ToString() const;
    bool IsValid() const { return backend_ != nullptr; }

    /// Reads the node once.
    Task<Snapshot> GetValueAsync() const;
    /// Replaces the node's value (null or {} removes it).
    Task<Nothing> SetValueAsync(const nlohmann::json& value) const;
    /// Removes the node.
    Task<Nothing> RemoveValueAsync() const;
    /// Sets each child named in `children`, all at once.
    Task<Nothing> UpdateChildrenAsync(const nlohmann::json& children) const;
    /// Writes `value` only while the node is absent; true when this request wrote it.
    Task<bool> SetValueIfAbsentAsync(const nlohmann::json& value) const;

private:
    Backend* backend_ = nullptr;
    std::vector<std::string> keys_;
};

} // namespace mb::firebase
