// References into the database tree (see DatabaseReference.h).
#include "platform/firebase/DatabaseReference.h"

#include "platform/firebase/Backend.h"
#include "platform/firebase/core/TreePath.h"

namespace mb::firebase {

DatabaseReference::DatabaseReference(Backend* backend, std::vector<std::string> keys)
    : backend_(backend), keys_(std::move(keys)) {}

DatabaseReference DatabaseReference::Child(const std::string& path) const {
    auto keys = keys_;
    auto more = core::SplitPath(path);
    if (more.empty()) more.push_back("");  // an empty child key is refused when the request runs
    keys.insert(keys.end(), more.begin(), more.end());
    return DatabaseReference(backend_, std::move(keys));
}

DatabaseReference DatabaseReference::ChildKey(const std::string& key) const {
    auto keys = keys_;
    keys.push_back(key);
    return DatabaseReference(backend_, std::move(keys));
}

std::string DatabaseReference::Key() const { return keys_.empty() ? "" : keys_.back(); }
std::string DatabaseReference::Path() const { return core::JoinPath(keys_); }

std::string DatabaseReference::ToString() const {
    std::string base = backend_ ? backend_->DatabaseUrl() : "";
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + Path();
}

Task<Snapshot> DatabaseReference::GetValueAsync() const { return backend_->ReadNode(keys_); }
Task<Nothing> DatabaseReference::SetValueAsync(const nlohmann::json& value) const {
    return backend_->SetNode(keys_, value);
}
Task<Nothing> DatabaseReference::RemoveValueAsync() const { return backend_->SetNode(keys_, nullptr); }
Task<Nothing> DatabaseReference::UpdateChildrenAsync(const nlohmann::json& children) const {
    return backend_->UpdateNode(keys_, children);
}
Task<bool> DatabaseReference::SetValueIfAbsentAsync(const nlohmann::json& value) const {
    return backend_->SetNodeIfAbsent(keys_, value);
}
Task<bool> DatabaseReference::RunTransactionAsync(
    std::function<std::optional<nlohmann::json>(const nlohmann::json& current)> update, int attempts) const {
    return backend_->RunTransaction(keys_, std::move(update), attempts < 1 ? 1 : attempts);
}

} // namespace mb::firebase
