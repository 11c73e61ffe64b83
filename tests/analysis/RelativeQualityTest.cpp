#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "AnalysisFixture.h"
#include "analysis/AnalyzeMarket.h"
#include "analysis/RelativeQuality.h"
#include "analysis/ResultsSchema.h"
#include "analysis/TrendApproximation.h"
#include "db/Database.h"
#include "db/Error.h"
#include "import/ImportPipeline.h"
#include "setup/WorkingMatrices.h"
#include "shell/Errors.h"

namespace korvalin {
namespace {

// The steps of the driver up to the loaded quality matrix, as the driver hands the pass on.
RelativePass RunRelativeSteps(test::AnalysisFixture& f) {
    Session& s = f.s;
    const AnalysisRequest run = f.Run();
    BuildTrendBasis(s, run.Windows, run.TrendBasisColumn, run.TrendTermCount);
    PrepareResultsFolder(run.ResultsDir);
    db::CreateEmptyDatabase(run.ResultsDbPath);
    const RelativePass pass = BuildRelativeAndQuality(s, run);
    LoadRelativeSeries(s, run, results::kRelPrice, &pass);
    LoadQualityMatrix(s, run);
    return pass;
}

struct RelativeRow {
    double price, volume;
};
// Relative rows of one symbol by DateNum.
std::map<long, RelativeRow> RelativeOf(const test::AnalysisFixture& f, const std::string& symbol) {
    auto db = db::Database::Open(f.s.ResultsDbPath);
    std::map<long, RelativeRow> rows;
    for (auto r = db.query("SELECT * FROM Relative WHERE Symbol = ?", {db::Value::Text(symbol)}); !r.eof(); r.moveNext())
        rows[static_cast<long>(r.field("DateNum").number)] = {r.field("RelPrice").number, r.field("RelVolume").number};
    return rows;
}
// Q1 .. Q30 of one symbol as stored (index 1 = Q1).
std::vector<double> QualityOf(const test::AnalysisFixture& f, const std::string& symbol) {
    auto db = db::Database::Open(f.s.ResultsDbPath);
    auto r = db.query("SELECT * FROM Quality WHERE Symbol = ?", {db::Value::Text(symbol)});
    std::vector<double> q(31, 0.0);
    if (r.eof()) return {};
    for (int k = 1; k <= 30; ++k) q[static_cast<size_t>(k)] = r.field("Q" + std::to_string(k)).number;
    return q;
}

std::vector<test::QuoteRow> Join(std::initializer_list<std::vector<test::QuoteRow>> parts) {
    std::vector<test::QuoteRow> rows;
    for (const auto& p : parts) rows.insert(rows.end(), p.begin(), p.end());
    return rows;
}

TEST(RelativeQuality, IndicatorsOfOneStock) {
    // Displayed rows 1 .. 7, analysed rows 2 .. 5.
    test::AnalysisFixture f(test::Quotes("AAA", {10, 12, 11, 13, 15, 14, 16}, {100, 200, 100, 300, 300, 50, 400}));
    f.SetWindows(1, 7, 2, 5);
    RunRelativeSteps(f);
    const std::vector<double> q = QualityOf(f, "AAA");
    ASSERT_EQ(q.size(), 31u);
    struct Expected {
        int k;
        double value;
    };
    const Expected expected[] = {{2, 12},        {3, 25},        {4, 8.768894029},  {5, 25.967371101},
                                 {6, 2975},      {7, 33.333333}, {8, 6.666666667},  {9, 0},
                                 {10, 26.666667}, {11, 0},       {12, 225},         {13, 88.888888889},
                                 {14, 36.851386559}, {20, 0},    {30, 0}};
    for (const auto& e : expected)
        EXPECT_NEAR(q[static_cast<size_t>(e.k)], e.value, 1e-6 * std::max(1.0, std::fabs(e.value))) << "Q" << e.k;
    // Stored as 32-bit values.
    EXPECT_EQ(q[4], static_cast<double>(static_cast<float>(q[4])));
    // Relative: percent of the first analysed price and of the average analysed volume.
    const auto rel = RelativeOf(f, "AAA");
    ASSERT_EQ(rel.size(), 7u);
    EXPECT_FLOAT_EQ(static_cast<float>(rel.at(1).price), static_cast<float>(100.0 / 12) * 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(rel.at(2).price), 100.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(rel.at(7).volume), static_cast<float>(100.0 / 225) * 400.0f);
    // The loads bring both back into the matrices.
    const WorkingMatrices& m = f.s.Analysis.Matrices;
    EXPECT_EQ(m.StockCount, 1);
    EXPECT_EQ(m.SymbolNames[181], "AAA");
    EXPECT_EQ(m.SeriesMatrix(2, 181), 100.0f);
    EXPECT_EQ(m.QualityMatrix(6, 181), 2975.0f);
}

TEST(RelativeQuality, GapsAreFilledForwardAndBeforeTheFirstQuote) {
    // BBB: first quote on day 3, no quote on days 4 and 6.
    const std::vector<test::QuoteRow> bbb = {{"BBB", test::DayIso(3), 20, 10}, {"BBB", test::DayIso(5), 25, 30}};
    test::AnalysisFixture f(Join({test::Quotes("AAA", {1, 2, 3, 4, 5, 6}, {}), bbb}));
    f.SetWindows(1, 6, 1, 6);
    RunRelativeSteps(f);
    const auto rel = RelativeOf(f, "BBB");
    ASSERT_EQ(rel.size(), 6u);  // a row for every displayed day
    const double priceRows[] = {100, 100, 100, 100, 125, 125};
    const double volumeRows[] = {0, 0, 10, 0, 30, 0};
    const double q12 = 40.0 / 6.0;
    for (long d = 1; d <= 6; ++d) {
        EXPECT_FLOAT_EQ(static_cast<float>(rel.at(d).price), static_cast<float>(priceRows[d - 1])) << d;
        EXPECT_FLOAT_EQ(static_cast<float>(rel.at(d).volume), static_cast<float>(100.0 / q12) * static_cast<float>(volumeRows[d - 1])) << d;
    }
    EXPECT_EQ(QualityOf(f, "BBB")[2], 20.0);  // Q2: the first quote fills the earlier days
}

TEST(RelativeQuality, GapFillingLeavesNegativePricesAlone) {
    WorkingMatrices m;
    AllocateMatrices(m, 1, 6);
    const AnalysisWindows w{1, 6, 6, 1, 6};
    const float before[] = {0, -3, 5, 0, -1, 0};
    const float after[] = {5, -3, 5, 5, -1, 5};
    for (int r = 1; r <= 6; ++r) m.SeriesMatrix(r, 2) = before[r - 1];
    FillPriceGaps(m, w);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(m.SeriesMatrix(r, 2), after[r - 1]) << r;
}

TEST(RelativeQuality, ConstantPriceAndFutureProfit) {
    test::AnalysisFixture f(Join({test::Quotes("FLAT", {50, 50, 50, 50, 50, 50, 50, 60}, {}),
                                  test::Quotes("LATE", {10, 10, 10, 10, 10, 10, 10, 10}, {})}));
    f.SetWindows(1, 8, 1, 7);  // the displayed window goes one day past the analysed one
    RunRelativeSteps(f);
    const std::vector<double> flat = QualityOf(f, "FLAT");
    EXPECT_EQ(flat[1], 0);    // constant price: only the constant polynomial
    EXPECT_EQ(flat[3], 0);
    EXPECT_EQ(flat[4], 0);
    EXPECT_EQ(flat[5], 100);
    EXPECT_EQ(flat[9], 0);
    EXPECT_EQ(flat[10], 0);
    EXPECT_FLOAT_EQ(static_cast<float>(flat[8]), 20.0f);  // 50 -> 60 after the analysed window
    EXPECT_FLOAT_EQ(static_cast<float>(flat[7]), 20.0f);

    test::AnalysisFixture g(test::Quotes("FLAT", {50, 50, 50, 50, 50, 50, 50, 60}, {}));
    g.SetWindows(1, 8, 1, 8);  // the analysed window ends on the last displayed day
    RunRelativeSteps(g);
    EXPECT_EQ(QualityOf(g, "FLAT")[8], 0);
}

TEST(RelativeQuality, AverageVolumeFallsBackToTheDisplayedWindow) {
    // EARLY trades only before the analysed rows; SILENT has no volume at all.
    const std::vector<test::QuoteRow> early = {{"EARLY", test::DayIso(1), 10, 60}, {"EARLY", test::DayIso(2), 10, 30}};
    const std::vector<test::QuoteRow> silent = {{"SILENT", test::DayIso(1), 10, 0}, {"SILENT", test::DayIso(5), 11, 0}};
    test::AnalysisFixture f(Join({test::Quotes("AAA", {1, 2, 3, 4, 5, 6}, {}), early, silent}));
    f.SetWindows(1, 6, 3, 6);
    RunRelativeSteps(f);
    EXPECT_FLOAT_EQ(static_cast<float>(QualityOf(f, "EARLY")[12]), 15.0f);  // 90 over all 6 displayed days
    EXPECT_EQ(QualityOf(f, "SILENT")[12], 0);
    for (const auto& [d, row] : RelativeOf(f, "SILENT")) EXPECT_EQ(row.volume, 0) << d;
}

TEST(RelativeQuality, SplitCoefficientAdjustsPriceAndVolumeButNotMoneyVolume) {
    auto rows = test::Quotes("SPL", {40, 42, 44, 22, 23}, {100, 100, 100, 200, 200});
    test::AnalysisFixture plain(rows);
    plain.SetWindows(1, 5, 1, 5);
    RunRelativeSteps(plain);

    test::AnalysisFixture split(rows);
    {
        auto db = db::Database::Open(split.s.HistoryDbPath);
        db.execute("UPDATE History SET SplitsCoef = 2 WHERE DateNum <= 3");
    }
    split.SetWindows(1, 5, 1, 5);
    RunRelativeSteps(split);
    const auto p = QualityOf(plain, "SPL"), q = QualityOf(split, "SPL");
    EXPECT_EQ(q[2], 20.0);                   // half the quoted price
    EXPECT_FLOAT_EQ(static_cast<float>(q[3]), 15.0f);  // 20 -> 23
    EXPECT_EQ(q[6], p[6]);                   // P x V does not depend on the coefficient
    EXPECT_FLOAT_EQ(static_cast<float>(RelativeOf(split, "SPL").at(1).volume),
                    static_cast<float>(100.0 / 200.0) * 200.0f);  // twice the quoted volume
}

TEST(RelativeQuality, SymbolsAreStoredUnchangedAndRecordsAfterTheWindowIgnored) {
    test::AnalysisFixture f(Join({test::Quotes("A\"B'C", {10, 11, 12, 13, 14, 15}, {}),
                                  {{"LATE", test::DayIso(6), 10, 10}},
                                  test::Quotes("ZZZ", {5, 5, 5, 6, 6, 99}, {})}));
    f.SetWindows(1, 5, 1, 5);  // day 6 is after the displayed window
    RunRelativeSteps(f);
    EXPECT_EQ(f.s.Analysis.Matrices.StockCount, 2);
    EXPECT_EQ(QualityOf(f, "A\"B'C").size(), 31u);
    EXPECT_TRUE(QualityOf(f, "LATE").empty());
    EXPECT_EQ(RelativeOf(f, "ZZZ").size(), 5u);
    EXPECT_EQ(f.s.Analysis.Matrices.SymbolNames[181], "A\"B'C");
    EXPECT_EQ(f.s.Analysis.Matrices.SymbolNames[182], "ZZZ");
    EXPECT_EQ(f.s.Analysis.Matrices.QualityMatrix(7, 182), 20.0f);  // 5 -> 6, not 99
}

TEST(RelativeQuality, TablesHaveTheirColumnsAndTypes) {
    test::AnalysisFixture f(test::Quotes("AAA", {1, 2, 3, 4, 5}, {}));
    f.SetWindows(1, 5, 1, 5);
    RunRelativeSteps(f);
    auto db = db::Database::Open(f.s.ResultsDbPath);
    const auto relative = db.columns("Relative");
    ASSERT_EQ(relative.size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"Symbol", "TEXT"}, {"DateNum", "INTEGER"}, {"RelPrice", "SINGLE"}, {"RelVolume", "SINGLE"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(relative[i].name, expected[i].first);
        EXPECT_EQ(relative[i].declaredType, expected[i].second);
    }
    const auto quality = db.columns("Quality");
    ASSERT_EQ(quality.size(), 31u);
    EXPECT_EQ(quality[0].name, "Symbol");
    for (size_t k = 1; k <= 30; ++k) {
        EXPECT_EQ(quality[k].name, "Q" + std::to_string(k));
        EXPECT_EQ(quality[k].declaredType, "SINGLE");
    }
}

// The history in reverse storage order: the pass must notice and read it sorted.
TEST(RelativeQuality, HistoryOutOfStorageOrderGivesTheSameResults) {
    const auto rows = Join({test::Quotes("AAA", {10, 11, 12, 13, 12, 14}, {5, 6, 7, 8, 9, 10}),
                            test::Quotes("BBB", {20, 19, 18, 21, 22, 20}, {1, 2, 3, 4, 5, 6})});
    test::AnalysisFixture sorted(rows);
    sorted.SetWindows(2, 6, 1, 4);
    RunRelativeSteps(sorted);

    test::AnalysisFixture reversed(rows);
    {
        auto db = db::Database::Open(reversed.s.HistoryDbPath);
        db.execute("CREATE TABLE H AS SELECT * FROM History ORDER BY Symbol DESC, DateNum DESC");
        db.execute("DELETE FROM History");
        db.execute("INSERT INTO History SELECT * FROM H");
        db.execute("DROP TABLE H");
    }
    reversed.SetWindows(2, 6, 1, 4);
    RunRelativeSteps(reversed);
    for (const char* symbol : {"AAA", "BBB"}) {
        EXPECT_EQ(QualityOf(sorted, symbol), QualityOf(reversed, symbol)) << symbol;
        const auto a = RelativeOf(sorted, symbol), b = RelativeOf(reversed, symbol);
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [d, row] : a) EXPECT_EQ(row.price, b.at(d).price) << symbol << d;
    }
    auto db = db::Database::Open(reversed.s.ResultsDbPath);
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM Relative").field("n").number, 10);
}

// The relative prices left in the matrix by the pass are exactly what loading the table
// Relative gives.
TEST(RelativeQuality, KeptRelativePricesEqualTheLoadedOnes) {
    const auto rows = Join({test::Quotes("AAA", {10, 11, 12, 13, 12, 14, 15}, {}),
                            {{"BBB", test::DayIso(3), 7, 1}, {"BBB", test::DayIso(6), 8, 1}},
                            test::Quotes("CCC", {3, 3.3, 3.1, 2.9, 3.7, 3.2, 3.3}, {})});
    test::AnalysisFixture f(rows);
    f.SetWindows(2, 7, 2, 6);
    const RelativePass pass = RunRelativeSteps(f);
    EXPECT_TRUE(pass.RelativePricesInMatrix);
    EXPECT_EQ(pass.StockCount, 3);
    WorkingMatrices& m = f.s.Analysis.Matrices;
    const WorkingMatrices kept = m;
    auto expectKept = [&](int lastRow) {
        EXPECT_EQ(m.StockCount, 3);
        for (int c = 181; c <= 183; ++c) {
            EXPECT_EQ(m.SymbolNames[static_cast<size_t>(c)], kept.SymbolNames[static_cast<size_t>(c)]);
            for (int r = 1; r <= lastRow; ++r)
                ASSERT_EQ(m.SeriesMatrix(r, c), kept.SeriesMatrix(r, c)) << c << " " << r;
        }
    };
    // Without the pass the prices come from the table.
    const AnalysisRequest run = f.Run();
    for (int c = 181; c <= 183; ++c) ClearColumn(m, c);
    m.StockCount = 0;
    LoadRelativeSeries(f.s, run, results::kRelPrice);
    expectKept(m.DayCapacity);
    // Another column of the table is always read from it, also with the pass at hand.
    LoadRelativeSeries(f.s, run, results::kRelVolume, &pass);
    EXPECT_FLOAT_EQ(m.SeriesMatrix(2, 182), 250.0f);  // day 3: a volume of 1 against 2 / 5 days
    EXPECT_EQ(m.SeriesMatrix(3, 182), 0.0f);          // day 4: no quote
    // So is a pass that no longer has the prices in the matrix.
    RelativePass overwritten = pass;
    overwritten.RelativePricesInMatrix = false;
    LoadRelativeSeries(f.s, run, results::kRelPrice, &overwritten);
    expectKept(m.DayCapacity);
    // A load over another displayed window takes that window's rows from the table.
    AnalysisRequest later = run;
    later.Windows = {3, 7, 5, 1, 5};
    LoadRelativeSeries(f.s, later, results::kRelPrice);
    EXPECT_EQ(m.SeriesMatrix(1, 181), kept.SeriesMatrix(2, 181));  // row 1 is now day 3
    LoadRelativeSeries(f.s, run, results::kRelPrice);
    expectKept(6);
}

TEST(RelativeQuality, ArithmeticFailuresOfAStockEndThePassAtPosition9) {
    // A zero first price divides by zero; a price or volume beyond the 32-bit range is an
    // overflow where it enters the matrix, and a figure beyond it where it is formed, not an
    // infinity failing later under another name.
    const struct {
        const char* name;
        std::vector<double> prices, volumes;
        long number;
        const char* detail;
        const char* coefficient = nullptr;  // SplitsCoef of day 3, when not 1
    } cases[] = {
        {"zero prices", {0, 0, 0, 0, 0}, {}, err::DivisionByZero, "(Q3, stock AAA)"},
        // A negative coefficient is refused like a zero or empty one, not read as a missing quote.
        {"zero coefficient", {10, 11, 12, 13, 14}, {}, err::DivisionByZero, "(SplitsCoef, stock AAA)", "0"},
        {"empty coefficient", {10, 11, 12, 13, 14}, {}, err::DivisionByZero, "(SplitsCoef, stock AAA)", "NULL"},
        {"negative coefficient", {10, 11, 12, 13, 14}, {}, err::InvalidArgument, "(SplitsCoef, stock AAA)", "-2"},
        {"huge price", {10, 11, 1e39, 12, 13}, {}, err::Overflow, "(Price, stock AAA)"},
        {"huge volume", {10, 11, 12, 13, 14}, {1, 1, 1, 1e39, 1}, err::Overflow, "(Volume, stock AAA)"},
        {"huge money volume", {1e15, 1e15, 1e15, 1e15, 1e15}, {1e30, 1e30, 1e30, 1e30, 1e30}, err::Overflow, "(Q6, stock AAA)"},
        {"first price near 0", {1e-44, 1, 1, 1, 1}, {}, err::Overflow, "(RelPrice, stock AAA)"},
        // The energy of the trend rule is a 32-bit sum of squares: as an infinity it stopped the
        // rule at the constant, and a stock rising by 80% was taken for a sleeping one.
        {"price energy beyond 32 bits", {1e19, 1.2e19, 1.4e19, 1.6e19, 1.8e19}, {}, err::Overflow, "(Q1, stock AAA)"},
    };
    for (const auto& c : cases) {
        test::AnalysisFixture f(test::Quotes("AAA", c.prices, c.volumes));
        if (c.coefficient)
            db::Database::Open(f.s.HistoryDbPath)
                .execute(std::string("UPDATE History SET SplitsCoef = ") + c.coefficient + " WHERE DateNum = 3");
        f.SetWindows(1, 5, 1, 5);
        try {
            RunRelativeSteps(f);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const ArithmeticError& e) {
            EXPECT_EQ(e.number(), c.number) << c.name;
            EXPECT_NE(e.description().find(c.detail), std::string::npos) << c.name << ": " << e.description();
        }
        EXPECT_EQ(f.s.ErrorPosition, 9) << c.name;
    }
}

TEST(RelativeQuality, AHistoryQueryThatCannotRunFailsAtTheOpeningPosition) {
    // The records are asked for while History.mdb is being opened (position 8), before
    // the results tables are made (position 9).
    test::AnalysisFixture f(test::Quotes("AAA", {10, 11, 12, 13, 14}, {}));
    f.SetWindows(1, 5, 1, 5);
    db::Database::Open(f.s.HistoryDbPath).execute("ALTER TABLE History DROP COLUMN SplitsCoef");
    EXPECT_THROW(RunRelativeSteps(f), DbError);
    EXPECT_EQ(f.s.ErrorPosition, 8);
}

}  // namespace
}  // namespace korvalin
