#include <gtest/gtest.h>

#include <string>

#include "ImportTestSupport.h"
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

}  // namespace
}  // namespace korvalin
