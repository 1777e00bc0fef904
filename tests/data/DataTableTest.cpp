// Data tables: how TSV text becomes cells (BOM, CRLF, blank lines, empty and extra cells,
// text kept as stored), lookups by name and index, one warning per distinct miss, and the store.
#include "TempFolder.h"

#include "platform/data/DataStore.h"
#include "platform/data/DataTable.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace mb::data {
namespace {

struct CellCase {
    const char* name;
    std::string text;
    const char* row;
    const char* column;
    std::string expected;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellTest, ReadsTheCellAsStored) {
    const CellCase& c = GetParam();
    const DataTable table = DataTable::Parse("T", c.text);
    EXPECT_EQ(table.Get(c.row, c.column), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tsv, CellTest, testing::Values(
    CellCase{"Plain", "key\ten\tko\nHello\tHi\t안녕\n", "Hello", "ko", "안녕"},
    CellCase{"NoFinalNewline", "key\ten\nHello\tHi", "Hello", "en", "Hi"},
    CellCase{"BomBeforeHeader", "\xEF\xBB\xBFkey\ten\nHello\tHi\n", "Hello", "en", "Hi"},
    CellCase{"BomThenBlankLine", "\xEF\xBB\xBF\nkey\ten\nHello\tHi\n", "Hello", "en", "Hi"},
    CellCase{"CrlfLastColumn", "key\ten\tko\r\nHello\tHi\tAn\r\n", "Hello", "ko", "An"},
    CellCase{"CrlfHeaderName", "key\ten\r\nHello\tHi\r\n", "Hello", "en", "Hi"},
    CellCase{"BlankLinesSkipped", "key\ten\n\n\r\nHello\tHi\n\n", "Hello", "en", "Hi"},
    CellCase{"BackslashNKept", "key\ten\nTwo\tline\\nbreak\n", "Two", "en", "line\\nbreak"},
    CellCase{"QuotesKept", "key\ten\nQ\t\"quoted\", {0}\n", "Q", "en", "\"quoted\", {0}"},
    CellCase{"SpacesKept", "key\ten\nS\t  padded \n", "S", "en", "  padded "},
    CellCase{"EmptyMiddleCell", "key\ta\tb\tc\nR\tx\t\tz\n", "R", "b", ""},
    CellCase{"CellAfterEmpty", "key\ta\tb\tc\nR\t\t\tz\n", "R", "c", "z"},
    CellCase{"ShortRowPadded", "key\ta\tb\tc\nR\tx\n", "R", "c", ""},
    CellCase{"ExtraTabsDontShift", "key\ta\tb\nR\tx\ty\tstray\tmore\n", "R", "b", "y"},
    CellCase{"NumericRowName", "key\tcn\ten\n0\t简体中文\tEnglish\n", "0", "cn", "简体中文"}));

TEST(DataTableTest, RowsByIndexFollowTheFile) {
    const DataTable table = DataTable::Parse("T", "key\ten\nFirst\t1\n\nSecond\t2\r\nThird\t3\n");
    ASSERT_EQ(table.RowCount(), 3u);
    EXPECT_EQ(table.Columns(), (std::vector<std::string>{"en"}));
    EXPECT_EQ(table.RowAt(0).Name(), "First");
    EXPECT_EQ(table.RowAt(1).Get("en"), "2");
    EXPECT_EQ(table.GetAt(2, "en"), "3");
    EXPECT_TRUE(table.HasRow("Second"));
    EXPECT_FALSE(table.HasRow("second"));
}

TEST(DataTableTest, EachDistinctMissWarnsOnce) {
    const DataTable table = DataTable::Parse("T", "key\ten\nHello\tHi\n");
    mb::log::Capture capture;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.Get("Nope", "en"), "");
        EXPECT_EQ(table.Get("Hello", "xx"), "");
        EXPECT_EQ(table.GetAt(7, "en"), "");
        EXPECT_EQ(table.Get("Other", "yy"), ""); // a missing row hides its column
        EXPECT_FALSE(table.Row("Nope").Exists());
    }
    EXPECT_EQ(table.Get("Hello", "en"), "Hi");
    const auto lines = capture.Lines();
    std::vector<std::string> texts;
    for (const auto& line : lines) {
        EXPECT_EQ(line.level, mb::log::Level::Warning);
        texts.push_back(line.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"data table T: no row Nope", "data table T: no column xx",
                                               "data table T: no row index 7", "data table T: no row Other"}));
}

TEST(DataTableTest, OddShapesWarnWhenBuilt) {
    mb::log::Capture capture;
    const DataTable table = DataTable::Parse("T", "key\ten\ten\nA\t1\t2\nA\t3\t4\nB\t5\t6\t7\n");
    EXPECT_EQ(table.Get("A", "en"), "1"); // the first of a repeated row or column is used
    EXPECT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Count("data table T: rows with more cells than the header (extra cells ignored): B"), 1);
}

class DataStoreTest : public testing::Test {
protected:
    mb::testing_support::TempFolder folder_;
};

TEST_F(DataStoreTest, LoadsOnceAndKeepsTheTable) {
    folder_.Write("Words.tsv", "key\ten\nHello\tHi\n");
    DataStore store(folder_.Path());
    const DataTable& first = store.Get("Words");
    EXPECT_EQ(first.Get("Hello", "en"), "Hi");
    // Later changes to the file do not reach a loaded table, and the handle stays the same.
    folder_.Write("Words.tsv", "key\ten\nHello\tChanged\n");
    EXPECT_EQ(&store.Get("Words"), &first);
    EXPECT_EQ(store.Get("Words").Get("Hello", "en"), "Hi");
    EXPECT_TRUE(store.Has("Words"));
}

TEST_F(DataStoreTest, MissingTableIsEmptyWithOneError) {
    DataStore store(folder_.Path());
    mb::log::Capture capture;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.Get("Absent").Get("Hello", "en"), "");
        EXPECT_EQ(store.Get("Absent").RowCount(), 0u);
    }
    EXPECT_FALSE(store.Has("Absent"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, mb::log::Level::Error);
}

TEST_F(DataStoreTest, NamesCannotLeaveTheFolder) {
    folder_.Write("Outside.tsv", "key\ten\nHello\tHi\n");
    std::filesystem::create_directory(folder_.Path() / "data");
    DataStore store(folder_.Path() / "data");
    mb::log::Capture capture;
    for (const char* name : {"../Outside", "/etc/passwd", "", "a.b"}) {
        EXPECT_FALSE(store.Has(name)) << name;
    }
    EXPECT_EQ(store.Get("../Outside").Get("Hello", "en"), "");
    EXPECT_EQ(capture.Lines().size(), 4u); // one refusal per name, none for the lookup
}

// The shipped language-name table: the 19 codes in order, each language named in itself.
TEST(ShippedTablesTest, LocaleNamesCoverEveryCode) {
    DataStore store(std::filesystem::path(MB_SOURCE_DIR) / "assets" / "data");
    const DataTable& names = store.Get("Text_LocaleName");
    const std::vector<std::string> codes = {"cn", "da", "de", "el", "en", "es", "fi", "fr", "id", "it",
                                            "jp", "ko", "nl", "pt", "ru", "sa", "th", "tw", "vi"};
    EXPECT_EQ(names.Columns(), codes);
    ASSERT_EQ(names.RowCount(), 1u);
    for (const auto& code : codes) EXPECT_FALSE(names.Get("0", code).empty()) << code;
    EXPECT_EQ(names.Get("0", "ko"), "한국어");
    EXPECT_EQ(names.Get("0", "sa"), "العربية");
    EXPECT_EQ(names.Get("0", "tw"), "繁體中文");
    EXPECT_EQ(names.Get("0", "vi"), "Tiếng Việt");
}

} // namespace
} // namespace mb::data
