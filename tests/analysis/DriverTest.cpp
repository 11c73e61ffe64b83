/*
 * Checks the market analysis run as a whole, together with the rules it relies on for trend
 * parameters, money levels and the results folder. The fixture's session carries windows, paths
 * and matrices into AnalyzeMarket, which returns nothing on success and a FatalEnd with position,
 * error number and text on failure. After a run the tests open the database on disk to see what
 * was written. The two failing runs differ in how far they get: one leaves partial work in the
 * build folder, the other is refused with the earlier results still in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AnalysisFixture.h"
#include "analysis/AnalyzeMarket.h"
#include "db/Database.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

TEST(AnalyzeMarket, TrendParametersFollowTheLengthOfTheAnalysedWindow) {
    struct Case {
        long days;
        int terms;
        float tolerance;
    };
    // The cases sit on both sides of each step. From 31 days the term counts match a fifth of the
    // days, rounded: 32 gives 6.4 and so 6, 33 gives 6.6 and so 7. At 300 days the count stays at
    // 50 instead of 60.
    const Case cases[] = {{5, 3, 0.00002f},   {6, 3, 0.00002f},   {7, 4, 0.00004f},   {10, 4, 0.00004f},
                          {11, 5, 0.00008f},  {20, 5, 0.00008f},  {21, 6, 0.00016f},  {30, 6, 0.00016f},
                          {31, 6, 0.0002f},   {32, 6, 0.0002f},   {33, 7, 0.0002f},   {37, 7, 0.0002f},
                          {40, 8, 0.0002f},   {247, 49, 0.0002f}, {248, 50, 0.0002f}, {300, 50, 0.0002f}};
    for (const auto& c : cases) {
        const TrendParameters p = ChooseTrendParameters(c.days);
        EXPECT_EQ(p.termCount, c.terms) << c.days << " days";
        EXPECT_EQ(p.tolerance, c.tolerance) << c.days << " days";
    }
}

TEST(AnalyzeMarket, MoneyCategoryLevelsByStockCount) {
    // Each level is tested at its last stock count and at the next one, such as 50 and 51.
    const std::pair<int, int> cases[] = {{1, 1}, {50, 1}, {51, 2}, {200, 2}, {201, 3}, {600, 3},
                                         {601, 4}, {2000, 4}, {2001, 5}, {30000, 5}};
    for (const auto& [stocks, levels] : cases) EXPECT_EQ(MoneyCategoryLevels(stocks), levels) << stocks;
}

TEST(AnalyzeMarket, ResultsFolderIsEmptiedCreatedOrLeftAlone) {
    test::TempDir dir;
    // The trailing slash lets file names be appended directly to the path.
    const std::string results = dir.file("RESULTS") + "/";

    PrepareResultsFolder(results);  // missing: created
    EXPECT_TRUE(fs::is_directory(results));

    fs::create_directory(results + "Keep");  // an empty folder holding only a sub-folder is left as it is
    PrepareResultsFolder(results);
    EXPECT_TRUE(fs::is_directory(results + "Keep"));

    // Each temporary stream closes at the end of its statement, so no file is still open when the
    // folder is emptied.
    std::ofstream(results + "Results.mdb") << "old";
    std::ofstream(results + "Category1.bmp") << "old";
    PrepareResultsFolder(results);
    EXPECT_FALSE(fs::exists(results + "Results.mdb"));
    EXPECT_FALSE(fs::exists(results + "Category1.bmp"));
    EXPECT_TRUE(fs::is_directory(results + "Keep"));
}

TEST(AnalyzeMarket, RunReplacesEarlierResultsWithAFreshDatabase) {
    std::vector<test::QuoteRow> rows = test::Quotes("AAA", {10, 11, 12, 13, 14, 15}, {100, 100, 100, 100, 100, 100});
    auto more = test::Quotes("BBB", {20, 20, 21, 22, 21, 20}, {50, 60, 70, 80, 90, 100});
    rows.insert(rows.end(), more.begin(), more.end());
    test::AnalysisFixture f(rows);
    f.SetWindows(1, 6, 1, 6);
    fs::create_directories(f.s.ResultsDir);
    std::ofstream(f.s.ResultsDir + "Old.bmp") << "old";
    {
        // The block closes this database before the run replaces it.
        auto db = db::Database::Create(f.s.ResultsDbPath);
        db.execute("CREATE TABLE Stale (x INTEGER)");
    }

    // An empty optional means the run reached its end.
    EXPECT_FALSE(AnalyzeMarket(f.s));

    EXPECT_FALSE(fs::exists(f.s.ResultsDir + "Old.bmp"));
    auto db = db::Database::Open(f.s.ResultsDbPath);
    EXPECT_FALSE(db.tableExists("Stale"));
    // Two stocks over six displayed days give 12 rows, while Quality has one row per stock.
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM Relative").field("n").number, 12);
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM Quality").field("n").number, 2);
    EXPECT_EQ(f.s.Analysis.Matrices.StockCount, 2);
    EXPECT_EQ(f.s.Analysis.TrendTermCount, 3);
    EXPECT_EQ(f.s.Analysis.TrendTolerance, 0.00002f);
}

TEST(AnalyzeMarket, AFailureEndsTheRunWithTheFatalReportAndItsPosition) {
    // A stock without any positive price has Q2 = 0: Q3 divides by zero at position 9.
    std::vector<test::QuoteRow> rows = test::Quotes("AAA", {10, 11, 12, 13, 14}, {});
    for (auto& r : test::Quotes("ZERO", {0, 0, 0, 0, 0}, {})) rows.push_back(r);
    test::AnalysisFixture f(rows);
    f.SetWindows(1, 5, 1, 5);
    const std::optional<FatalEnd> end = AnalyzeMarket(f.s);
    ASSERT_TRUE(end) << "the run did not end";
    EXPECT_TRUE(end->errorReport);
    EXPECT_EQ(end->position, 9);
    EXPECT_EQ(end->number, 11);
    // rfind with position 0 is a prefix test, so the wording after the error number is left open.
    EXPECT_EQ(end->text.rfind("Korvalin error handler:\n\rPosition:  9  Error:  11   ", 0), 0u) << end->text;
    // What the run wrote before the failure stays in the folder it built in, for a look; the
    // results folder is not put in place (the previous results stay, none here).
    EXPECT_FALSE(fs::exists(f.s.ResultsDbPath));
    auto db = db::Database::Open(NewResultsDir(f.s.ResultsDir) + "Results.mdb");
    // The one row is from AAA, written before ZERO failed.
    EXPECT_EQ(db.query("SELECT COUNT(*) AS n FROM Quality").field("n").number, 1);
}

TEST(AnalyzeMarket, ADisplayedWindowBeyondTheMatrixRowsFailsBeforeTouchingTheResults) {
    // Quotes go only into rows below DayCapacity (at most 30000): 29999 displayed days
    // are the most a run can take whole.
    std::vector<double> prices;
    for (int d = 1; d <= 30000; ++d) prices.push_back(10.0 + d * 0.001);
    test::AnalysisFixture f(test::Quotes("AAA", prices, {}));

    f.SetWindows(1, 29999, 1, 40);
    EXPECT_FALSE(AnalyzeMarket(f.s));
    {
        auto db = db::Database::Open(f.s.ResultsDbPath);
        const db::Value last = db.query("SELECT RelPrice FROM Relative WHERE DateNum = 29999").field("RelPrice");
        // Day 29999 costs 39.999 against 10.001 on day 1, which is set to 100, so about 399.95 is
        // expected.
        EXPECT_FLOAT_EQ(static_cast<float>(last.number), static_cast<float>(100.0 * (10.0 + 29.999) / 10.001));
        // A marker: it is still there at the end only if the second run leaves this database in
        // place.
        db.execute("CREATE TABLE Earlier (x INTEGER)");
    }

    // One displayed day more than the limit; the analysed window stays the same, so only the
    // display length can cause the failure.
    f.SetWindows(1, 30000, 1, 40);
    ASSERT_EQ(f.s.Analysis.Matrices.DayCapacity, 30000);
    const std::optional<FatalEnd> end = AnalyzeMarket(f.s);
    ASSERT_TRUE(end) << "the run did not end";
    EXPECT_EQ(end->text,
              "Korvalin error handler:\n\rPosition:  5  Error:  9   Subscript out of range (30000 displayed trading "
              "days, at most 29999)");
    auto db = db::Database::Open(f.s.ResultsDbPath);
    EXPECT_TRUE(db.tableExists("Earlier"));
}

}  // namespace
}  // namespace korvalin
