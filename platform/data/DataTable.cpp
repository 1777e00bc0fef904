// TSV parsing and lookups. A line is split on every tab; a row with more cells than the
// header keeps the header's columns and the table warns about it once when it is built.
#include "platform/data/DataTable.h"

#include "platform/log/Log.h"

#include <fstream>
#include <sstream>

namespace mb::data {
namespace {

// Splits TSV text into rows of cells, with hash maps from row and column names to positions, and
// answers lookups with references into that storage. Load passes a file's text to Parse; Row and
// RowAt give a DataRow holding a checked index or nothing, whose Get comes back through Cell. A
// miss returns this one shared empty string, so the reference stays valid. Lookups change nothing
// but the set of past warnings, which has its own mutex.
const std::string kEmpty;

// Empty cells are kept: "a\t\tb" gives "a", "" and "b", and a trailing tab gives a last empty
// cell. The result has at least one cell, so Parse can take cells[0] unchecked.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            cells.emplace_back(line.substr(start));
            return cells;
        }
        cells.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

} // namespace

// A missing row returns before the column is looked up, so an unknown column draws no second
// warning here.
const std::string& DataRow::Get(std::string_view column) const {
    if (!index_) return kEmpty;
    return table_->Cell(*index_, column);
}

const std::string& DataRow::Name() const { return index_ ? table_->rowNames_[*index_] : kEmpty; }

DataTable::DataTable(std::string name) : name_(std::move(name)) {}

// Written by hand because a mutex cannot be moved: the new table gets its own. A new field must be
// added here and in the assignment below. No lock is taken, so no other thread may be using
// `other`.
DataTable::DataTable(DataTable&& other) noexcept
    : name_(std::move(other.name_)),
      columns_(std::move(other.columns_)),
      columnIndex_(std::move(other.columnIndex_)),
      rowNames_(std::move(other.rowNames_)),
      rows_(std::move(other.rows_)),
      rowIndex_(std::move(other.rowIndex_)),
      missing_(other.missing_),
      warned_(std::move(other.warned_)) {}

DataTable& DataTable::operator=(DataTable&& other) noexcept {
    name_ = std::move(other.name_);
    columns_ = std::move(other.columns_);
    columnIndex_ = std::move(other.columnIndex_);
    rowNames_ = std::move(other.rowNames_);
    rows_ = std::move(other.rows_);
    rowIndex_ = std::move(other.rowIndex_);
    missing_ = other.missing_;
    warned_ = std::move(other.warned_);
    return *this;
}

DataTable DataTable::Parse(std::string name, std::string_view text) {
    DataTable table(std::move(name));
    // Left in, a BOM before a blank first line would make that line non-empty and so the header.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    bool headerRead = false;
    std::vector<std::string> longRows;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        std::vector<std::string> cells = SplitTabs(line);
        if (!headerRead) {
            headerRead = true;
            for (std::size_t i = 1; i < cells.size(); ++i) {
                // Cell 0 heads the row names, so "key\tA\tB" maps A to 0 and B to 1. A repeated
                // name still takes its place in columns_, which keeps later positions in step with
                // the cells.
                if (!table.columnIndex_.emplace(cells[i], i - 1).second) {
                    mb::log::Warning("data table " + table.name_ + ": column " + cells[i] +
                                     " appears twice; the first one is used");
                }
                table.columns_.push_back(std::move(cells[i]));
            }
            continue;
        }
        std::string rowName = std::move(cells[0]);
        cells.erase(cells.begin());
        if (cells.size() > table.columns_.size()) longRows.push_back(rowName);
        // Pads short rows with "" and cuts long ones, so Cell can index by column without a bounds
        // check: with three columns, "r\tx" is stored as "x", "", "".
        cells.resize(table.columns_.size());
        const std::size_t index = table.rows_.size();
        // A repeated row is still stored and can be reached by index; only lookup by name stops at
        // the first.
        if (!table.rowIndex_.emplace(rowName, index).second) {
            mb::log::Warning("data table " + table.name_ + ": row " + rowName + " appears twice; the first one is used");
        }
        table.rowNames_.push_back(std::move(rowName));
        table.rows_.push_back(std::move(cells));
    }
    if (!longRows.empty()) {
        std::string names;
        for (const auto& row : longRows) names += (names.empty() ? "" : ", ") + row;
        mb::log::Warning("data table " + table.name_ + ": rows with more cells than the header (extra cells ignored): " + names);
    }
    return table;
}

std::optional<DataTable> DataTable::Load(std::string name, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        mb::log::Error("data table " + name + ": cannot read " + file.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        mb::log::Error("data table " + name + ": read error in " + file.string());
        return std::nullopt;
    }
    return Parse(std::move(name), text.str());
}

DataRow DataTable::Row(std::string_view row) const {
    const auto found = rowIndex_.find(std::string(row));
    if (found == rowIndex_.end()) {
        WarnOnce("row " + std::string(row));
        return DataRow(this, std::nullopt);
    }
    return DataRow(this, found->second);
}

DataRow DataTable::RowAt(std::size_t index) const {
    if (index >= rows_.size()) {
        WarnOnce("row index " + std::to_string(index));
        return DataRow(this, std::nullopt);
    }
    return DataRow(this, index);
}

const std::string& DataTable::Get(std::string_view row, std::string_view column) const { return Row(row).Get(column); }

const std::string& DataTable::GetAt(std::size_t index, std::string_view column) const {
    return RowAt(index).Get(column);
}

// `row` must be in range: it comes from a DataRow whose index Row or RowAt has already checked.
const std::string& DataTable::Cell(std::size_t row, std::string_view column) const {
    const auto found = columnIndex_.find(std::string(column));
    if (found == columnIndex_.end()) {
        WarnOnce("column " + std::string(column));
        return kEmpty;
    }
    return rows_[row][found->second];
}

void DataTable::WarnOnce(const std::string& what) const {
    if (missing_) return;
    {
        std::lock_guard lock(warnedMutex_);
        // The insert decides which thread logs when several miss the same name at once; logging
        // waits until the lock is released.
        if (!warned_.insert(what).second) return;
    }
    mb::log::Warning("data table " + name_ + ": no " + what);
}

} // namespace mb::data
