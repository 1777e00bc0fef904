// One named data table: rows by name or index, text columns by name, loaded from a TSV file
// whose first line is the header ("key<TAB>col1<TAB>col2...") and whose further lines start
// with the row's name. Cells are kept exactly as stored: no quoting, no escapes ("\n" in a
// cell stays a backslash and an n; the text binder turns it into a line break).
//
// A lookup that misses gives an empty text and logs one warning per distinct missing row or
// column, however often it is asked for. A table is read-only once built: any thread may read it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mb::data {

class DataTable;

/// A row of a table, found by name or index; a missing row reads as empty cells.
class DataRow {
public:
    /// The cell in column `column`, or "" (one warning per missing column) when there is none.
    const std::string& Get(std::string_view column) const;
    /// The row's name, "" for a missing row.
    const std::string& Name() const;
    /// False for a row that was not found.
    bool Exists() const { return index_.has_value(); }

private:
    friend class DataTable;
    DataRow(const DataTable* table, std::optional<std::size_t> index) : table_(table), index_(index) {}
    const DataTable* table_;
    std::optional<std::size_t> index_;
};

/// A table of text cells.
class DataTable {
public:
    /// An empty table named `name` (what the store answers for a table it could not load).
    explicit DataTable(std::string name = {});
    DataTable(DataTable&& other) noexcept;
    DataTable& operator=(DataTable&& other) noexcept;

    /// Builds a table from TSV text (UTF-8, an optional BOM, LF or CRLF line ends, blank lines skipped).
    static DataTable Parse(std::string name, std::string_view text);
    /// Reads and parses a file; nullopt (and one error line) when it cannot be read.
    static std::optional<DataTable> Load(std::string name, const std::filesystem::path& file);

    const std::string& Name() const { return name_; }
    /// The column names after the header's first cell, in file order.
    const std::vector<std::string>& Columns() const { return columns_; }
    std::size_t RowCount() const { return rows_.size(); }
    bool HasRow(std::string_view row) const { return rowIndex_.count(std::string(row)) != 0; }
    bool HasColumn(std::string_view column) const { return columnIndex_.count(std::string(column)) != 0; }

    /// The row named `row`; a missing one logs one warning per distinct name.
    DataRow Row(std::string_view row) const;
    /// The row at `index` in file order; one past the end is a missing row (one warning per index).
    DataRow RowAt(std::size_t index) const;
    /// Shorthand for Row(row).Get(column).
    const std::string& Get(std::string_view row, std::string_view column) const;
    /// Shorthand for RowAt(index).Get(column).
    const std::string& GetAt(std::size_t index, std::string_view column) const;

    /// Marks the table as missing from the store: lookups then stay silent, the store already warned.
    void MarkMissing() { missing_ = true; }

private:
    friend class DataRow;
    const std::string& Cell(std::size_t row, std::string_view column) const;
    void WarnOnce(const std::string& what) const;

    std::string name_;
    std::vector<std::string> columns_;
    std::unordered_map<std::string, std::size_t> columnIndex_;
    std::vector<std::string> rowNames_;
    std::vector<std::vector<std::string>> rows_;
    std::unordered_map<std::string, std::size_t> rowIndex_;
    bool missing_ = false;

    mutable std::mutex warnedMutex_;
    mutable std::set<std::string> warned_;
};

} // namespace mb::data
