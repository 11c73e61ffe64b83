#include <gtest/gtest.h>

#include <string>

#include "ImportTestSupport.h"
#include "history/DataSource.h"
#include "import/ColumnAnalysis.h"
#include "import/HistoryTables.h"
#include "import/ImportPipeline.h"
#include "support/CommaLocale.h"

namespace korvalin {
namespace {

using test::ImportSession;

// Stocks of 9, 9 and 4 days: the day and stock limits have decimals (3.666667, 6.6).
std::string UnevenQuotes() {
    std::string text;
    for (const char* symbol : {"A", "B", "C"})
        for (int d = 0; d < (symbol[0] == 'C' ? 4 : 9); ++d)
            text += std::string(symbol) + "," + test::TradingDayIso(d) + ",10.5,100\n";
    return text;
}

std::vector<std::vector<std::vector<std::string>>> ImportedTables(ImportSession& t) {
    t.Select(1, t.dir.write("q.csv", UnevenQuotes()));
    const ColumnAnalysis a = AnalyzeImportFile(t.s, t.s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, a.ColumnTypes, t.s.Regional);
    EXPECT_TRUE(mapping);
    if (!mapping) return {};
    EXPECT_TRUE(RunImport(t.s, *mapping).completed);
    std::vector<std::vector<std::vector<std::string>>> tables;
    for (const char* table : {"TradeDates", "History", "DaysCount"})
        tables.push_back(test::Rows(t.s.HistoryDbPath, std::string("SELECT * FROM ") + table + " ORDER BY rowid"));
    return tables;
}

// The limits are SQL text: under a locale with a decimal comma they keep the point (a comma
// is a syntax error there), so the import builds the same tables as under "C".
TEST(Import, ADecimalCommaLocaleBuildsTheSameTables) {
    ImportSession inC;
    const auto expected = ImportedTables(inC);
    ASSERT_EQ(expected.size(), 3u);
    ASSERT_EQ(expected[1].size(), 18u);  // C, with fewer days than the stock limit, is left out

    ImportSession t;
    test::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma is installed, and localedef could not make one";
    EXPECT_EQ(LimitText(22.75f), " 22.75") << comma.name();
    EXPECT_EQ(LimitValue(43.2f), 43.2) << comma.name();
    EXPECT_EQ(ImportedTables(t), expected) << comma.name();
}

// Under a decimal-comma locale a file written with decimal points has text prices (the
// points are no decimal separator there): a user's file is read by the user's settings and
// ends on the type mismatch. The demonstration sample the program ships is written that
// way whatever the settings are, and both front ends read it with a point.
TEST(Import, TheShippedSampleIsReadWithADecimalPointUnderAnyLocale) {
    ImportSession inC;
    const auto expected = ImportedTables(inC);
    ASSERT_EQ(expected.size(), 3u);

    const auto german = RegionalSettings::Named("de_DE");
    ASSERT_TRUE(german);
    ImportSession t;
    t.s.Regional = *german;
    t.s.AppDir = t.dir.path().string() + "/";
    const std::string own = t.dir.write("own/q.csv", UnevenQuotes());
    EXPECT_EQ(AnalyzeImportFile(t.s, own).ColumnTypes[4], kTypeText);

    t.Select(1, t.dir.write(kDemoSampleFile, UnevenQuotes()));
    const ColumnAnalysis a = AnalyzeImportFile(t.s, t.s.ImportPath);
    EXPECT_EQ(a.ColumnTypes[4], kTypeNum);
    // The preview's shares are still written in the user's own format.
    EXPECT_NE(a.ImportPreviewText.find("NUM 100,0000"), std::string::npos) << a.ImportPreviewText;
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, a.ColumnTypes, t.s.Regional);
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(RunImport(t.s, *mapping).completed);
    std::vector<std::vector<std::vector<std::string>>> tables;
    for (const char* table : {"TradeDates", "History", "DaysCount"})
        tables.push_back(test::Rows(t.s.HistoryDbPath, std::string("SELECT * FROM ") + table + " ORDER BY rowid"));
    EXPECT_EQ(tables, expected);
}

}  // namespace
}  // namespace korvalin
