// The store loads lazily under one lock; tables never move once made, so handed-out
// references stay valid while other tables load.
#include "platform/data/DataStore.h"

#include "platform/log/Log.h"

namespace mb::data {
namespace {

// A table name becomes part of a file path: keep it to one plain file name.
bool IsPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

} // namespace

DataStore::DataStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

const DataTable& DataStore::Get(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (const auto found = tables_.find(name); found != tables_.end()) return *found->second;

    std::optional<DataTable> table;
    if (IsPlainName(name)) {
        table = DataTable::Load(std::string(name), folder_ / (std::string(name) + ".tsv"));
    } else {
        mb::log::Error("data store: refused table name \"" + std::string(name) + "\": not a plain file name");
    }
    const bool loaded = table.has_value();
    if (!loaded) {
        table.emplace(std::string(name));
        table->MarkMissing();
    }
    loaded_.emplace(std::string(name), loaded);
    auto& slot = tables_[std::string(name)];
    slot = std::make_unique<DataTable>(std::move(*table));
    return *slot;
}

bool DataStore::Has(std::string_view name) {
    Get(name);
    std::lock_guard lock(mutex_);
    return loaded_.find(name)->second;
}

} // namespace mb::data
