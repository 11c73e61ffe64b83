/*
 * Takes a sample quote file through the whole chain in one session, from column analysis, import
 * and split estimation to the market analysis, then reads the results database to see whether the
 * sectors planted by the generator come back as trend groups. Each step works on what the earlier
 * ones left in the session, so their order matters. The checks compare group numbers with sectors
 * rebuilt from the generator's numbering: numbers from 1 up are trend groups, -1 holds the orphans
 * and -2 the sleeping stocks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "../../tools/QuoteGenerator.h"
#include "analysis/AnalyzeMarket.h"
#include "db/Database.h"
#include "import/ColumnAnalysis.h"
#include "history/DataSource.h"
#include "import/ImportPipeline.h"
#include "setup/Calendar.h"
#include "setup/ProcessingParameters.h"
#include "shell/Session.h"
#include "splits/SplitEstimation.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempDir.h"

namespace korvalin {
namespace {

// The sample's generator gives stock i the ticker TickerOf(i * 37 + 11) and the sector i % 8.
constexpr long kSampleStocks = 126;
constexpr long kSampleSectors = 8;

// Keyed by ticker because the results are matched by symbol. Stock 44, for example, is entered as
// TickerOf(1639) with sector 4.
std::map<std::string, long> SectorOfSymbol() {
    std::map<std::string, long> sector;
    for (long i = 0; i < kSampleStocks; ++i) sector[tools::TickerOf(i * 37 + 11)] = i % kSampleSectors;
    return sector;
}

TEST(DemoSampleGroups, ThePlantedSectorsComeOutAsTrendGroups) {
    const char* data = std::getenv("KORVALIN_TEST_DATA");
    if (!data) GTEST_SKIP() << "run through ctest";
    test::TempDir dir;
    test::ScriptedUserInterface ui;
    Session s(ui, RegionalSettings{});
    const std::string sample = dir.file(kDemoSampleFile);
    std::filesystem::copy_file(std::string(data) + "/" + kDemoSampleFile, sample);
    s.DataStructure = 1;
    s.ImportPath = sample;
    DerivePaths(s);
    const ColumnAnalysis analysis = AnalyzeImportFile(s, s.ImportPath);
    const auto mapping = AcceptColumnEntries({"2", "3", "4", "5"}, analysis.ColumnTypes, s.Regional);
    // An import without an accepted mapping must stop here, since the next line dereferences it.
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(RunImport(s, *mapping).completed);
    splits::EstimateSplits(s, s.HistoryDbPath);

    LoadCalendar(s);
    ProcessingParameters dialog(s);
    dialog.SetMarketAnalysis();
    // The dialog's windows are handed to the session here, so this has to come before RunAnalysis.
    dialog.StoreWindows(s);
    RunAnalysis(s);

    const std::map<std::string, long> sectorOf = SectorOfSymbol();
    std::map<long, std::map<long, int>> sectorsOfGroup;  // group -> sector -> members
    std::map<std::string, long> groupOf;
    db::Database db = db::Database::Open(s.ResultsDbPath);
    // The join supplies the ticker for each stock number. Orphans and sleeping stocks stay in the
    // result because later checks need them.
    for (db::Result r = db.query("SELECT Symbol, GroupNum FROM Groups, QualityNew WHERE Groups.Stock = QualityNew.SymbolNum "
                                 "AND GroupNum <> -5 AND GroupNum <> -3");
         !r.eof(); r.moveNext()) {
        const std::string symbol = r.field("Symbol").asText();
        const long group = static_cast<long>(r.field("GroupNum").asDouble());
        groupOf[symbol] = group;
        ASSERT_TRUE(sectorOf.count(symbol)) << symbol;
        ++sectorsOfGroup[group][sectorOf.at(symbol)];
    }
    // The composition of every group, for the failure messages.
    std::string composition;
    for (const auto& [group, sectors] : sectorsOfGroup) {
        composition += "\n  group " + std::to_string(group) + ":";
        for (const auto& [sector, n] : sectors) composition += " sector" + std::to_string(sector) + "=" + std::to_string(n);
    }

    // Two stocks of one sector share a trend group far more often than two of different sectors.
    long same = 0, sameTogether = 0, other = 0, otherTogether = 0;
    for (const auto& [a, ga] : groupOf)
        for (const auto& [b, gb] : groupOf) {
            // Takes each unordered pair once and leaves out a stock paired with itself.
            if (!(a < b)) continue;
            // Two orphans or two sleeping stocks have equal numbers but share no trend group,
            // hence the test for 1 or more. Such pairs still count in the totals.
            const bool together = ga >= 1 && ga == gb;
            if (sectorOf.at(a) == sectorOf.at(b)) ++same, sameTogether += together;
            else ++other, otherTogether += together;
        }
    ASSERT_GT(same, 0);
    ASSERT_GT(other, 0);
    const double sameRate = static_cast<double>(sameTogether) / static_cast<double>(same);
    const double otherRate = static_cast<double>(otherTogether) / static_cast<double>(other);
    // If 40% of the same-sector pairs are together, fewer than about 22.2% of the mixed pairs may
    // be.
    EXPECT_GT(sameRate, 1.8 * otherRate) << composition;

    // The falling sector 3 and the fastest rising sector 7 never share a trend group.
    for (const auto& [group, sectors] : sectorsOfGroup)
        if (group >= 1) {
            EXPECT_FALSE(sectors.count(3) && sectors.count(7)) << "group " << group << composition;
        }

    // Several groups form, and most candidates find one.
    long groups = 0, grouped = 0, orphans = 0;
    for (const auto& [group, sectors] : sectorsOfGroup) {
        long members = 0;
        for (const auto& [sector, n] : sectors) members += n;
        // The comma keeps both additions under the condition, so sleeping stocks enter neither
        // sum.
        if (group >= 1) ++groups, grouped += members;
        if (group == -1) orphans = members;
    }
    EXPECT_GE(groups, 3) << composition;
    // Fewer than one in five may be orphans: of 100 candidates 19 pass (95 < 100) and 20 fail.
    EXPECT_LT(orphans * 5, grouped + orphans) << composition;
    // What is left of the correlations are the self rows of the orphans.
    std::set<long> orphanStocks, selfRows;
    for (db::Result r = db.query("SELECT Stock FROM Groups WHERE GroupNum = -1"); !r.eof(); r.moveNext())
        orphanStocks.insert(static_cast<long>(r.field("Stock").asDouble()));
    for (db::Result r = db.query("SELECT Stock1, Stock2, Correlation FROM Correlations"); !r.eof(); r.moveNext()) {
        EXPECT_EQ(r.field("Stock1").asDouble(), r.field("Stock2").asDouble());
        EXPECT_EQ(r.field("Correlation").asDouble(), 1.0);
        selfRows.insert(static_cast<long>(r.field("Stock1").asDouble()));
    }
    // Compared as sets, so the row order of the two queries does not matter.
    EXPECT_EQ(selfRows, orphanStocks);

    // The three flat stocks, and only they, sleep.
    std::set<std::string> sleeping;
    for (const auto& [symbol, group] : groupOf)
        if (group == -2) sleeping.insert(symbol);
    EXPECT_EQ(sleeping, (std::set<std::string>{tools::TickerOf(3 * 37 + 11), tools::TickerOf(44 * 37 + 11),
                                               tools::TickerOf(85 * 37 + 11)}));
}

}  // namespace
}  // namespace korvalin
