/*
 * Checks how the columns of a text file are previewed, typed and assigned to the import's fields.
 * File-based tests write a small file into the session's folder, run AnalyzeImportFile on it and
 * compare line counts, type counts and the preview, whose expected text is built cell by cell with
 * Row. The type rule and the acceptance of column entries are tested without a file, from counts
 * and types filled in by hand. Columns are numbered from 1 throughout.
 */
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "import/ColumnAnalysis.h"
#include "shell/Errors.h"

namespace korvalin {
namespace {

using test::ImportSession;

std::string Cell(const std::string& text) { return FitText(text, 13) + "  "; }

// Pads to 20 cells whatever is passed, since the preview has a fixed width: missing cells become
// blanks and cells past the twentieth are dropped.
std::string Row(const std::vector<std::string>& cells) {
    std::string row;
    for (size_t c = 0; c < 20; ++c) row += Cell(c < cells.size() ? cells[c] : "");
    return row + "\r\n";
}

size_t CountRows(const std::string& text) {
    size_t n = 0;
    // Stepping by 2 moves past the CR LF just found; without it the search would find the same one
    // forever. Text after the last CR LF is not counted.
    for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) ++n;
    return n;
}

TEST(AnalyzeImportFile, PreviewTextAndColumnTypes) {
    ImportSession t;
    const std::string path = t.dir.write("q.csv", "IBM,2024-01-02,10.5,100\r\nIBM,2024-01-03,11,200\r\n");
    const ColumnAnalysis a = AnalyzeImportFile(t.s, path);
    std::vector<std::string> heading;
    for (int c = 1; c <= 20; ++c) heading.push_back(" " + std::to_string(c));
    const std::string dots = Row(std::vector<std::string>(20, std::string(13, '.')));
    // The Q of column 1 stands in no line of the file; it matches the name q.csv, so the four
    // fields of a line land in columns 2 to 5.
    const std::string expected = Row(heading) + dots + Row({"Q", "IBM", "2024-01-02", "10.5", "100"}) +
                                 Row({"Q", "IBM", "2024-01-03", "11", "200"}) + dots +
                                 Row({"TEXT 100.0000", "TEXT 100.0000", "DATE 100.0000", "NUM 100.0000", "NUM 100.0000",
                                      "Not defined ", "Not defined ", "Not defined ", "Not defined ", "Not defined ",
                                      "Not defined ", "Not defined ", "Not defined ", "Not defined ", "Not defined ",
                                      "Not defined ", "Not defined ", "Not defined ", "Not defined ", "Not defined "});
    EXPECT_EQ(a.ImportPreviewText, expected);
    EXPECT_EQ(t.s.ImportPreviewText, expected);
    EXPECT_EQ(a.LinesRead, 2);
    // Index 0 is a filler that the loop skips, so that types[c] lines up with column c.
    const int types[6] = {0, kTypeText, kTypeText, kTypeDate, kTypeNum, kTypeNum};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(a.ColumnTypes[c], types[c]) << c;
    EXPECT_EQ(a.ColumnTypes[6], kTypeUndefined);
}

TEST(AnalyzeImportFile, PreviewsAHundredLinesAndAnalysesTenThousand) {
    ImportSession t;
    const ColumnAnalysis small = AnalyzeImportFile(t.s, t.dir.write("a.csv", test::QuoteLines(3, 50)));
    EXPECT_EQ(small.LinesRead, 150);
    // Heading and dots, the first 100 of the 150 lines, then dots and the type row.
    EXPECT_EQ(CountRows(small.ImportPreviewText), 2u + 100u + 2u);
    EXPECT_EQ(small.TypeCounts[kTypeNum][4], 150);
    // 41 stocks of 250 days give 10250 lines, 250 more than the analysis reads.
    const ColumnAnalysis large = AnalyzeImportFile(t.s, t.dir.write("b.csv", test::QuoteLines(41, 250)));
    EXPECT_EQ(large.LinesRead, 10000);
    EXPECT_EQ(large.TypeCounts[kTypeDate][3], 10000);
    EXPECT_EQ(CountRows(large.ImportPreviewText), 104u);
}

TEST(AnalyzeImportFile, ColumnTypeRuleAgainstHalfTheAverage) {
    // 100 lines, every column with an item: the average is 50.
    ColumnAnalysis a;
    // Each row is one column's number, text and date counts. In the third, 30, 30 and 40 all stay
    // below 50, so no type wins.
    const long counts[4][3] = {{60, 40, 0}, {40, 60, 0}, {30, 30, 40}, {100, 0, 0}};
    for (int c = 1; c <= 4; ++c) {
        a.TypeCounts[kTypeNum][c] = counts[c - 1][0];
        a.TypeCounts[kTypeText][c] = counts[c - 1][1];
        a.TypeCounts[kTypeDate][c] = counts[c - 1][2];
    }
    DecideColumnTypes(a);
    const RegionalSettings us{};
    const RegionalSettings de = *RegionalSettings::Named("de_DE");
    EXPECT_EQ(a.ColumnTypes[1], kTypeNum);
    EXPECT_EQ(ColumnTypeLabel(a, 1, us), "NUM 60.0000");
    EXPECT_EQ(a.ColumnTypes[2], kTypeText);
    EXPECT_EQ(ColumnTypeLabel(a, 2, us), "TEXT 60.0000");
    EXPECT_EQ(a.ColumnTypes[3], kTypeUndefined);
    EXPECT_EQ(ColumnTypeLabel(a, 3, us), "Not defined ");
    EXPECT_EQ(ColumnTypeLabel(a, 4, de), "NUM 100,0000");
    EXPECT_EQ(a.ColumnTypes[5], kTypeUndefined);
}

TEST(AnalyzeImportFile, BadFiles) {
    ImportSession t;
    EXPECT_THROW(AnalyzeImportFile(t.s, t.dir.file("missing.csv")), FileError);
    const ColumnAnalysis empty = AnalyzeImportFile(t.s, t.dir.write("empty.csv", ""));
    EXPECT_EQ(empty.LinesRead, 0);
    for (int c = 1; c <= 20; ++c) EXPECT_EQ(empty.ColumnTypes[c], kTypeUndefined);
    std::string binary;
    // The formula gives the same bytes on every run. The largest product, 199999 * 7919, is about
    // 1.58 billion and fits a 32-bit int; a loop beyond some 271000 rounds would overflow it.
    for (int i = 0; i < 200000; ++i) binary += static_cast<char>((i * 7919 + i / 13) & 0xff);
    const ColumnAnalysis garbage = AnalyzeImportFile(t.s, t.dir.write("binary.dat", binary));
    EXPECT_GT(garbage.LinesRead, 0);
}

TEST(ColumnDialog, AcceptsFourDifferentColumnsOfADefinedType) {
    ColumnArray<int> types{};
    types[1] = kTypeText;
    types[2] = kTypeText;
    types[3] = kTypeDate;
    types[4] = kTypeNum;
    types[5] = kTypeNum;
    types[19] = kTypeNum;
    const RegionalSettings us{};
    using E = std::array<std::string, 4>;
    // Blanks around a number are accepted, but 2.4 is refused rather than rounded to 2. Columns 6
    // and 20 are refused because types leaves them without a type.
    const std::pair<E, bool> cases[] = {
        {{"2", "3", "4", "5"}, true},   {{" 1 ", "3", "19", "5"}, true}, {{"2", "3", "4", "20"}, false},
        {{"2", "3", "4", "4"}, false},  {{"2", "3", "4", "6"}, false},   {{"2", "3", "4", "x"}, false},
        {{"2", "3", "4", "0"}, false},  {{"2.4", "3", "4", "5"}, false}, {{"2", "3", "4", ""}, false},
        {{"-2", "3", "4", "5"}, false},
    };
    for (const auto& [entries, accepted] : cases) {
        const auto m = AcceptColumnEntries(entries, types, us);
        EXPECT_EQ(m.has_value(), accepted) << entries[0] << "," << entries[1] << "," << entries[2] << "," << entries[3];
    }
    // Entries come in the order name, date, price, volume, while ColumnNames is indexed by column,
    // so "3" in first place puts Symbol at index 3. That column holds dates, yet the entry is
    // accepted: a column needs a defined type, not a matching one.
    const auto m = AcceptColumnEntries({"3", "2", "4", "5"}, types, us);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ColumnNames[3], "Symbol");
    EXPECT_EQ(m->ColumnNames[2], "TradeDate");
    EXPECT_EQ(m->ColumnNames[4], "Price");
    EXPECT_EQ(m->ColumnNames[5], "Volume");
    EXPECT_TRUE(m->ColumnNames[1].empty());
    EXPECT_EQ(m->ColumnTypes, types);
}

}  // namespace
}  // namespace korvalin
