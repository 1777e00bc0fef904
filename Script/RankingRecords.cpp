#include "Script/RankingRecords.h"

#include "platform/firebase/Snapshot.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <charconv>

std::optional<int32_t> ReadInt32(const mb::firebase::Snapshot& node) {
    if (!node.Exists()) return std::nullopt;
    const std::string text = node.ValueText();
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;   // an explicit sign is still a decimal integer
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last || first == last) return std::nullopt;
    return value;
}

std::vector<UserRanking> ReadTop10Rows(const mb::firebase::Snapshot& top10) {
    std::vector<UserRanking> rows;
    for (const mb::firebase::Snapshot& child : top10.Children()) {
        const std::optional<int32_t> score = ReadInt32(child.Child("Score"));
        if (!child.Value().is_object() || !score) {
            mb::log::Warning("DB_Top10 row " + child.Key() + " skipped: its Score is not an integer");
            continue;
        }
        UserRanking row;
        row.Key = child.Key();
        row.UserName = child.Child("UserName").ValueText();
        row.Score = *score;
        rows.push_back(std::move(row));
    }
    return rows;
}

void SortByScore(std::vector<UserRanking>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserRanking& a, const UserRanking& b) { return a.Score > b.Score; });
}
