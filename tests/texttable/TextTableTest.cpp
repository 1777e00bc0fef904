// Checks the shipped text table, assets/data/TextTable.tsv: the data that every screen reads
// through the text lookup. A fault here shows up only as a blank label, a missing value in a
// formatted text or a broken line in one language, so the whole file is checked cell by cell.
#include "platform/data/DataTable.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace mb::data {
namespace {

const char* const kPath = MB_SOURCE_DIR "/assets/data/TextTable.tsv";

const std::vector<std::string> kCodes = {"cn", "da", "de", "el", "en", "es", "fi", "fr", "id", "it",
                                         "jp", "ko", "nl", "pt", "ru", "sa", "th", "tw", "vi"};

std::string ReadRaw() {
    std::ifstream in(kPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SplitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The {n} slots of a cell, or nullopt when a brace does not open or close a well-formed slot
// (a translator's "{ 0}" or a lone "}" would otherwise pass as plain text and never be filled).
std::optional<std::set<std::string>> Placeholders(std::string_view cell) {
    std::set<std::string> slots;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '}') return std::nullopt;
        if (cell[i] != '{') continue;
        std::size_t end = i + 1;
        while (end < cell.size() && cell[end] >= '0' && cell[end] <= '9') ++end;
        if (end == i + 1 || end >= cell.size() || cell[end] != '}') return std::nullopt;
        slots.emplace(cell.substr(i, end - i + 1));
        i = end;
    }
    return slots;
}

std::string Join(const std::set<std::string>& slots) {
    std::string text;
    for (const auto& slot : slots) text += slot;
    return text.empty() ? "(none)" : text;
}

class TextTableTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        log::Capture capture;
        auto loaded = DataTable::Load("TextTable", kPath);
        ASSERT_TRUE(loaded.has_value()) << "cannot read " << kPath;
        table_ = new DataTable(std::move(*loaded));
        loadLog_ = new std::vector<log::Line>(capture.Lines());
    }
    static void TearDownTestSuite() {
        delete table_;
        delete loadLog_;
        table_ = nullptr;
        loadLog_ = nullptr;
    }
    static const DataTable& Table() { return *table_; }

    static DataTable* table_;
    static std::vector<log::Line>* loadLog_;
};

DataTable* TextTableTest::table_ = nullptr;
std::vector<log::Line>* TextTableTest::loadLog_ = nullptr;

// The store keeps the first of two equal keys and pads or cuts rows to the header, so those
// faults are only visible in the file itself.
TEST_F(TextTableTest, FileLayoutIsOneCleanRowPerLine) {
    const std::string raw = ReadRaw();
    ASSERT_FALSE(raw.empty());
    EXPECT_NE(raw.substr(0, 3), "\xEF\xBB\xBF") << "the file starts with a byte-order mark";
    EXPECT_EQ(raw.find('\r'), std::string::npos) << "the file has CR line ends";

    std::vector<std::string> lines = SplitOn(raw, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "key\tcn\tda\tde\tel\ten\tes\tfi\tfr\tid\tit\tjp\tko\tnl\tpt\tru\tsa\tth\ttw\tvi");

    std::map<std::string, int> firstLine;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const int lineNo = static_cast<int>(n) + 1;
        ASSERT_FALSE(lines[n].empty()) << "blank line " << lineNo;
        const std::vector<std::string> cells = SplitOn(lines[n], '\t');
        EXPECT_EQ(cells.size(), kCodes.size() + 1) << "line " << lineNo << " (" << cells[0] << ") has "
                                                   << cells.size() << " cells";
        const auto [at, inserted] = firstLine.emplace(cells[0], lineNo);
        EXPECT_TRUE(inserted) << "key " << cells[0] << " on line " << lineNo << " repeats line " << at->second;
    }
    EXPECT_EQ(Table().RowCount(), lines.size() - 1);
}

TEST_F(TextTableTest, LoadsWithoutWarningsAndWithTheNineteenCodes) {
    for (const auto& line : *loadLog_) ADD_FAILURE() << "load logged: " << line.text;
    EXPECT_EQ(Table().Columns(), kCodes);
}

TEST_F(TextTableTest, EveryCellIsFilledAndClean) {
    for (std::size_t r = 0; r < Table().RowCount(); ++r) {
        const DataRow row = Table().RowAt(r);
        EXPECT_FALSE(row.Name().empty()) << "row " << r << " has no key";
        EXPECT_EQ(row.Name().find_first_of(" \t"), std::string::npos) << "key '" << row.Name() << "'";
        for (const auto& code : kCodes) {
            const std::string& cell = row.Get(code);
            const std::string where = row.Name() + "/" + code;
            if (cell.empty()) {
                ADD_FAILURE() << where << " is empty";
                continue;
            }
            EXPECT_NE(cell.front(), ' ') << where << " starts with a space";
            EXPECT_NE(cell.back(), ' ') << where << " ends with a space";
            // The binder turns only backslash-n into a break; any other escape would show raw.
            for (std::size_t i = cell.find('\\'); i != std::string::npos; i = cell.find('\\', i + 2)) {
                EXPECT_TRUE(i + 1 < cell.size() && cell[i + 1] == 'n') << where << " has a stray backslash";
            }
            EXPECT_EQ(cell.find("\\n "), std::string::npos) << where << " has a space after a line break";
            EXPECT_EQ(cell.find(" \\n"), std::string::npos) << where << " has a space before a line break";
        }
    }
}

TEST_F(TextTableTest, EveryLanguageHasTheSlotsOfEnglish) {
    for (std::size_t r = 0; r < Table().RowCount(); ++r) {
        const DataRow row = Table().RowAt(r);
        const auto english = Placeholders(row.Get("en"));
        if (!english) {
            ADD_FAILURE() << row.Name() << "/en has a malformed slot: " << row.Get("en");
            continue;
        }
        for (const auto& code : kCodes) {
            const auto slots = Placeholders(row.Get(code));
            if (!slots) {
                ADD_FAILURE() << row.Name() << "/" << code << " has a malformed slot: " << row.Get(code);
                continue;
            }
            EXPECT_EQ(Join(*slots), Join(*english)) << row.Name() << "/" << code << ": " << row.Get(code);
        }
    }
}

// Rows the game looks up by name, with the slots the game fills into each; a row missing here
// gives a blank text on screen, a missing slot drops the value.
struct NeededRow {
    const char* key;
    const char* slots;
};

const NeededRow kNeeded[] = {
    // Error popup and its two button captions.
    {"NetworkError", ""}, {"ScoreFail", ""}, {"WrongNickName", ""}, {"Retry", ""}, {"OK", ""},
    // Game-over panel: the share of the top score, filled in as a whole number.
    {"BeatUserPercent", "{0}"},
    // Ranking countdown: each follows its number directly.
    {"Day", ""}, {"Hour", ""}, {"Minute", ""},
    // Daily reminders.
    {"LocalPush_Title", ""}, {"LocalPush_Script", ""},
    // New-animal and bonus-score popup: the title takes the bonus amount.
    {"Bonus_Score_Title", "{0}"}, {"RewardScript_Score_3", ""}, {"RewardScript_Dragon", ""},
    {"Bonus_Button_Score_Ads", ""}, {"Bonus_Button_Score_No", ""},
    {"Bonus_Button_Dragon_Ads", ""}, {"Bonus_Button_Dragon_No", ""},
};

TEST_F(TextTableTest, HoldsEveryRowTheGameLooksUp) {
    for (const auto& needed : kNeeded) {
        if (!Table().HasRow(needed.key)) {
            ADD_FAILURE() << "no row " << needed.key;
            continue;
        }
        const auto slots = Placeholders(Table().Get(needed.key, "en"));
        if (!slots) continue; // reported by the slot check
        EXPECT_EQ(Join(*slots), Join(needed.slots[0] ? std::set<std::string>{needed.slots} : std::set<std::string>{}))
            << needed.key << "/en: " << Table().Get(needed.key, "en");
    }
}

// The countdown reads "2<Day> 3<Hour> 4<Minute>": a unit with a space or a line break in it
// would split the one-line countdown.
TEST_F(TextTableTest, CountdownUnitsAreOneWord) {
    for (const char* key : {"Day", "Hour", "Minute"}) {
        for (const auto& code : kCodes) {
            const std::string& cell = Table().Get(key, code);
            EXPECT_EQ(cell.find(' '), std::string::npos) << key << "/" << code << ": " << cell;
            EXPECT_EQ(cell.find("\\n"), std::string::npos) << key << "/" << code << ": " << cell;
        }
    }
}

} // namespace
} // namespace mb::data
