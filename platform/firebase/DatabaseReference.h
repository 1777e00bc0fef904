// A reference to one node of the realtime database tree, by path. Cheap to copy. Every request
// goes through the backend's worker in the order issued, so writes that nobody awaits still land
// in that order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/firebase/Snapshot.h"
#include "platform/firebase/Task.h"

namespace mb::firebase {

class Backend;

/// A transaction's update: from the node's current value (null when absent) to the value to write
/// (null removes the node), or nullopt to write nothing.
using TransactionUpdate = std::function<std::optional<nlohmann::json>(const nlohmann::json& current)>;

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
    /// Compare-and-set: reads the node with its ETag, calls `update(current)` on the worker thread
    /// (current is null when absent); nullopt aborts (nothing written, result false); a value is
    /// written only if the node still has the ETag read (null removes the node). When another writer
    /// got there first the read and update run again, at most `attempts` times in all (fewer than
    /// one counts as one); then the result is false. Faulted when a request fails (transport, rules,
    /// server), when the value is refused as SetValueAsync refuses it, or when `update` throws.
    /// Runs as one request: those issued before and after it keep their order relative to it.
    /// @warning `update` runs on the backend's worker thread, never on the calling thread.
    Task<bool> RunTransactionAsync(std::function<std::optional<nlohmann::json>(const nlohmann::json& current)> update,
                                   int attempts = 5) const;

private:
    Backend* backend_ = nullptr;
    std::vector<std::string> keys_;
};

} // namespace mb::firebase
