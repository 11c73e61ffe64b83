/*
 * Runs the whole market analysis over a small computed market and judges it by the tables it
 * leaves in the results database. SmallMarket supplies the quotes, a fixture turns them into a
 * session, SetWindows fixes the displayed days, the analysed days and the correlation limit, and
 * AnalyzeMarketSteps does the work before the database is opened for checking. A last scenario
 * drives a hand-built session whose user interface changes the settings in mid-run, and compares
 * the result file byte by byte with an undisturbed run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "AnalysisFixture.h"
#include "analysis/AnalyzeMarket.h"
#include "db/Database.h"

namespace korvalin {
namespace {

// Two families of stocks over 40 days, a flat stock and one quoted only late.
std::vector<test::QuoteRow> SmallMarket() {
    std::vector<test::QuoteRow> rows;
    // The price is an auto parameter because each lambda passed below has a type of its own.
    auto add = [&](const std::string& symbol, auto price, double volume) {
        std::vector<double> p, v;
        // The comma keeps both push_backs in the loop body. Volumes cycle with the day: for a base
        // of 5000 they run 5010, 5020, 5000 and again, so no stock has a constant volume.
        for (int d = 1; d <= 40; ++d) p.push_back(price(d)), v.push_back(volume + 10 * (d % 3));
        for (const auto& r : test::Quotes(symbol, p, v)) rows.push_back(r);
    };
    // The sine never turns the trend: the slope is 0.3 + 0.3 * cos(0.3 * d), which does not go
    // below 0. RISE2 and FALL1 are built likewise, so each family keeps one direction throughout,
    // as the grouping checks need.
    add("RISE1", [](int d) { return 10 + 0.3 * d + std::sin(d * 0.3); }, 5000);
    add("RISE2", [](int d) { return 20 + 0.5 * d + 0.5 * std::sin(d * 0.5); }, 3000);
    add("RISE3", [](int d) { return 5 + 0.1 * d; }, 8000);
    add("FALL1", [](int d) { return 50 - 0.4 * d + std::cos(d * 0.2); }, 4000);
    // The steepest fall still ends at 80 - 0.9 * 40 = 44, so prices stay positive over the 40
    // days.
    add("FALL2", [](int d) { return 80 - 0.9 * d; }, 1000);
    add("FLAT", [](int) { return 7.0; }, 2000);
    return rows;
}

// Present only after a run whose correlation limit is not negative; the two lists are kept apart
// so that both kinds of run can be checked.
const char* const kTrendGroupTables[] = {"Correlations", "Groups", "TgroupAnalysis"};
const char* const kEveryRunTables[] = {"Quality",         "Relative",           "DVintervals",        "QualityNew",
                                       "CategoryAnalysis", "Portfolio1",         "Portfolio2",         "Portfolio3",
                                       "Portfolio1Serie", "Portfolio2Serie",    "Portfolio3Serie",    "Portfolio1Analysis",
                                       "Portfolio2Analysis", "Portfolio3Analysis"};

TEST(EngineRun, ARunWithTrendGroupsLeavesEveryTable) {
    test::AnalysisFixture f(SmallMarket());
    f.SetWindows(1, 40, 1, 40, 0.9f);
    AnalyzeMarketSteps(f.s);
    db::Database db = db::Database::Open(f.s.ResultsDbPath);
    for (const char* t : kEveryRunTables) EXPECT_TRUE(db.tableExists(t)) << t;
    for (const char* t : kTrendGroupTables) EXPECT_TRUE(db.tableExists(t)) << t;
    for (const char* t : {"GroupLeader", "NewGroup", "C1", "C2"}) EXPECT_FALSE(db.tableExists(t)) << t;

    // Stocks are numbered by symbol: FALL1 FALL2 FLAT RISE1 RISE2 RISE3.
    std::map<std::string, int> group;
    // Codes from -3 down stand for the overlapping lists Included, Excluded and All. Without the
    // filter a stock could come back several times and a later row would overwrite its own group
    // in the map.
    for (db::Result r = db.query("SELECT Symbol, GroupNum FROM Groups, QualityNew WHERE Stock = SymbolNum AND GroupNum > -3");
         !r.eof(); r.moveNext())
        group[r.field("Symbol").asText()] = static_cast<int>(r.field("GroupNum").asDouble());
    // A symbol missing from the result reads as 0 here, which is neither -2 nor at least 1, so a
    // lost stock fails these checks too.
    EXPECT_EQ(group["FLAT"], -2);
    EXPECT_GE(group["RISE1"], 1);
    EXPECT_EQ(group["RISE1"], group["RISE2"]);
    EXPECT_EQ(group["RISE1"], group["RISE3"]);
    EXPECT_GE(group["FALL1"], 1);
    EXPECT_EQ(group["FALL1"], group["FALL2"]);
    // Group numbers themselves are left open; only who shares one matters. A falling stock
    // correlates negatively with a rising one and must not join its group.
    EXPECT_NE(group["FALL1"], group["RISE1"]);

    db::Result all = db.query("SELECT StockCount, MarketPortion FROM TgroupAnalysis WHERE GroupName = 'All'");
    // Stops the test here, since the fields below need a row to read.
    ASSERT_FALSE(all.eof());
    EXPECT_EQ(all.field("StockCount").asDouble(), 6);
    EXPECT_NEAR(all.field("MarketPortion").asDouble(), 100.0, 1e-4);
    // Six stocks: two money-volume categories, so portfolio 3 is empty but has its row.
    EXPECT_EQ(db.query("SELECT * FROM DVintervals").recordCount(), 2);
    EXPECT_EQ(db.query("SELECT * FROM Portfolio3").recordCount(), 0);
    EXPECT_EQ(db.query("SELECT * FROM Portfolio3Analysis").recordCount(), 1);
}

TEST(EngineRun, ANegativeLimitSkipsTheTrendGroups) {
    test::AnalysisFixture f(SmallMarket());
    f.SetWindows(1, 40, 1, 40, -1.0f);
    AnalyzeMarketSteps(f.s);
    db::Database db = db::Database::Open(f.s.ResultsDbPath);
    for (const char* t : kEveryRunTables) EXPECT_TRUE(db.tableExists(t)) << t;
    // The tables must be absent altogether, not merely empty.
    for (const char* t : kTrendGroupTables) EXPECT_FALSE(db.tableExists(t)) << t;
}

TEST(EngineRun, PortfolioSeriesEqualTheGroupingOfRelative) {
    test::AnalysisFixture f(SmallMarket());
    f.SetWindows(1, 40, 1, 40, -1.0f);
    AnalyzeMarketSteps(f.s);
    db::Database db = db::Database::Open(f.s.ResultsDbPath);
    int candidates = 0;
    // Portfolio 3 is left out because six stocks fill only two categories, so it has no members.
    for (const std::string n : {"1", "2"}) {
        const std::string portfolio = "Portfolio" + n;
        const long members = db.query("SELECT * FROM " + portfolio).recordCount();
        candidates += static_cast<int>(members);
        // Computes the series a second time, by joining the members with Relative and averaging
        // per day, to have a reference that does not come from the stored table.
        db::Result expected = db.query("SELECT Relative.DateNum, Avg(Relative.RelPrice) As AvgRelPrice, "
                                       "Avg(Relative.RelVolume) As AvgRelVolume FROM " + portfolio +
                                       ", Relative WHERE " + portfolio + ".Symbol = Relative.Symbol "
                                       "GROUP BY Relative.DateNum ORDER BY Relative.DateNum");
        // Reading by rowid checks the storage order as well: the rows must have been written by
        // ascending DateNum.
        db::Result got = db.query("SELECT DateNum, AvgRelPrice, AvgRelVolume, ChartName FROM " + portfolio + "Serie ORDER BY rowid");
        long rows = 0;
        // Ends at the shorter of the two results; the check after the loop catches a series with
        // days too few or too many.
        for (; !expected.eof() && !got.eof(); expected.moveNext(), got.moveNext(), ++rows) {
            EXPECT_EQ(got.field("DateNum").number, expected.field("DateNum").number);
            // The tolerance is relative, about the last digits of a double, so averages summed in
            // another order still pass.
            for (const char* column : {"AvgRelPrice", "AvgRelVolume"})
                EXPECT_NEAR(got.field(column).number, expected.field(column).number,
                            1e-12 * std::fabs(expected.field(column).number)) << portfolio << " " << column;
            EXPECT_EQ(got.field("ChartName").text, portfolio);
        }
        EXPECT_TRUE(expected.eof() && got.eof()) << portfolio << " has another number of days";
        // Each member has a Relative row for every displayed day, hence 40 averages; without
        // members the join yields none.
        EXPECT_EQ(rows, members > 0 ? 40 : 0) << portfolio;
        const auto layout = db.columns(portfolio + "Serie");
        ASSERT_EQ(layout.size(), 4u);
        EXPECT_EQ(layout[0].type, db::TypeCode::Long);
        EXPECT_EQ(layout[1].type, db::TypeCode::Double);
        EXPECT_EQ(layout[2].type, db::TypeCode::Double);
        EXPECT_EQ(layout[3].type, db::TypeCode::Text);
    }
    // With both portfolios empty the comparisons above would pass without comparing a single
    // value.
    EXPECT_GT(candidates, 0) << "the market gives no candidate to compare";
}

// Changes the session the first time the run lets events run, as a window could.
struct MeddlingInterface : test::ScriptedUserInterface {
    // Set by the test once the session is ready; empty again after it has run.
    std::function<void()> meddle;
    void ProcessEvents() override {
        ScriptedUserInterface::ProcessEvents();
        // The member is emptied before the call, so the change happens once even if events are
        // processed again during it, and the test can tell afterwards that it took place.
        if (meddle) std::exchange(meddle, nullptr)();
    }
};

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty string,
// which the caller has to rule out.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A run works on what was selected when it started: paths, windows and parameters changed
// in the session meanwhile reach neither its steps nor its results.
TEST(EngineRun, ARunKeepsTheRequestItStartedWith) {
    test::AnalysisFixture plain(SmallMarket());
    plain.SetWindows(1, 40, 1, 40, 0.9f);
    AnalyzeMarketSteps(plain.s);

    // This fixture is never run itself: it lends its history, result paths and settings to a
    // session that uses the meddling interface.
    test::AnalysisFixture source(SmallMarket());
    source.SetWindows(1, 40, 1, 40, 0.9f);
    MeddlingInterface ui;
    Session s(ui, RegionalSettings{});
    s.HistoryDbName = source.s.HistoryDbName;
    s.HistoryDbPath = source.s.HistoryDbPath;
    s.ResultsDir = source.s.ResultsDir;
    s.ResultsDbPath = source.s.ResultsDbPath;
    s.Analysis = source.s.Analysis;
    test::TempDir elsewhere;
    const std::string otherResults = elsewhere.file("RESULTS") + "/";
    // Fires in the middle of the run and alters whatever a step might wrongly read again from the
    // session instead of from the captured request.
    ui.meddle = [&] {
        s.HistoryDbPath = elsewhere.file("History.mdb");
        s.ResultsDir = otherResults;
        s.ResultsDbPath = otherResults + "Results.mdb";
        // Days 11 to 30 are 20 displayed days, all analysed as rows 1 to 20. Taking up these
        // windows, or the negative limit below, would change the tables.
        s.Analysis.Windows = {11, 30, 20, 1, 20};
        s.Analysis.CorrelationLimit = -1.0f;
        s.MoneyFilter = 3;
    };
    AnalyzeMarketSteps(s);
    EXPECT_FALSE(ui.meddle) << "the run let no events run";
    // Nothing here creates that folder, so its existence would mean that the run followed the
    // changed path.
    EXPECT_FALSE(std::filesystem::exists(otherResults));
    const std::string expected = FileBytes(plain.s.ResultsDbPath);
    // Otherwise two unreadable files would count as equal.
    ASSERT_FALSE(expected.empty());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole databases.
    EXPECT_TRUE(FileBytes(source.s.ResultsDbPath) == expected) << "Results.mdb differs from an undisturbed run";
    EXPECT_EQ(s.Analysis.TrendTermCount, plain.s.Analysis.TrendTermCount);
}

}  // namespace
}  // namespace korvalin
