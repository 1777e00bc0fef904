// Snapshot of one read (see Snapshot.h).
#include "platform/firebase/Snapshot.h"

#include <algorithm>

#include "platform/firebase/core/TreePath.h"

namespace mb::firebase {

Snapshot::Snapshot(std::string key, nlohmann::json value) : key_(std::move(key)), value_(std::move(value)) {}

std::string Snapshot::ValueText() const {
    if (value_.is_string()) return value_.get<std::string>();
    if (value_.is_number() || value_.is_boolean()) return value_.dump();
    return "";
}

Snapshot Snapshot::Child(const std::string& path) const {
    auto keys = core::SplitPath(path);
    const nlohmann::json* node = &value_;
    for (const auto& key : keys) {
        if (node->is_array()) {
            // An array's children are its indices; a null entry is an absent child.
            size_t index = 0;
            if (key.empty() || key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos ||
                (key.size() > 1 && key[0] == '0') || (index = std::stoul(key)) >= node->size()) {
                return Snapshot(keys.back(), nullptr);
            }
            node = &(*node)[index];
            continue;
        }
        if (!node->is_object()) return Snapshot(keys.back(), nullptr);
        auto it = node->find(key);
        if (it == node->end()) return Snapshot(keys.back(), nullptr);
        node = &*it;
    }
    return Snapshot(keys.empty() ? key_ : keys.back(), *node);
}

std::vector<Snapshot> Snapshot::Children() const {
    std::vector<Snapshot> out;
    if (value_.is_array()) {
        // The service answers a node whose keys are 0..n as an array: its indices are the keys.
        for (size_t i = 0; i < value_.size(); ++i) {
            if (!value_[i].is_null()) out.emplace_back(std::to_string(i), value_[i]);
        }
        return out;
    }
    if (!value_.is_object()) return out;
    for (auto it = value_.begin(); it != value_.end(); ++it) out.emplace_back(it.key(), it.value());
    std::sort(out.begin(), out.end(),
              [](const Snapshot& a, const Snapshot& b) { return core::KeyLess(a.Key(), b.Key()); });
    return out;
}

} // namespace mb::firebase
