// The data-table store: tables by name, each read from <folder>/<Name>.tsv the first time it is
// asked for and kept for the run. A table that cannot be read is answered by an empty table
// after one error line, so the game's lookups give empty texts instead of crashing.
#pragma once

#include "platform/data/DataTable.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace mb::data {

/// Named tables under one folder.
class DataStore {
public:
    /// A store reading from `folder` (usually assets/data).
    explicit DataStore(std::filesystem::path folder);

    /// The table named `name`; the reference lives as long as the store. Any thread.
    /// Only names of letters, digits, '_' and '-' are looked up; others are missing tables.
    const DataTable& Get(std::string_view name);
    /// True when the table could be read (loading it if it was not yet).
    bool Has(std::string_view name);

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<DataTable>, std::less<>> tables_;
    std::map<std::string, bool, std::less<>> loaded_;
};

} // namespace mb::data
