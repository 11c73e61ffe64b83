/*
 * Checks the steps that condense stocks into one row per list: per category, per trend group code
 * and per portfolio. Market fills the working matrices by hand and writes them to QualityNew, the
 * steps build their analysis tables from there, and the tests compare layout and rows as text. The
 * expected figures are counts, sums and means over the members, plus two derived values: the share
 * of the market's money volume and the risk. ErrorPosition is checked along with them, because it
 * tells which step was running when a failure occurred.
 */
#include <gtest/gtest.h>

#include "analysis/Categories.h"
#include "analysis/GroupStatistics.h"
#include "analysis/PortfolioSelection.h"
#include "analysis/TrendGroups.h"
#include "MarketFixture.h"
#include "shell/Errors.h"

namespace korvalin {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Five stocks with chosen profit (Q3), volatility (Q4), money volume (Q6) and category (Q23).
struct GroupStatistics : test::MarketFixture {
    struct Stock {
        float q3, q4, q6, q23;
    };
    void Market(const std::vector<Stock>& stocks) {
        Allocate(static_cast<int>(stocks.size()));
        for (size_t i = 0; i < stocks.size(); ++i) {
            // Stocks are numbered from 1, the vector from 0.
            const int n = static_cast<int>(i) + 1;
            Q(1, n) = 3;
            Q(3, n) = stocks[i].q3;
            Q(4, n) = stocks[i].q4;
            Q(6, n) = stocks[i].q6;
            // The next four indicators follow from the stock number and differ from each other, so
            // a figure averaged over the wrong one shows up. For stocks 1 and 2 the means are 3,
            // -1.5, 0.75 and 11.5.
            Q(7, n) = 2.0f * n;
            Q(8, n) = -1.0f * n;
            Q(13, n) = 0.5f * n;
            Q(14, n) = 10.0f + n;
            Q(23, n) = stocks[i].q23;
        }
        // Comes last because the table takes its values from the matrix; a Q changed after this
        // call would not be in QualityNew.
        WriteQualityNew(s, Run());
    }
    // First cell of the first row; an empty result throws in at() and a NULL in stod, so neither
    // passes as a number.
    double Number(const std::string& sql) { return std::stod(Rows(sql).at(0).at(0)); }
};

// The block shared by the three kinds of analysis table. Its order matters, since the rows are
// read with SELECT * and compared by position.
const std::vector<std::string> kFigureColumns = {
    "StockCount INTEGER",   "SumDayMoney DOUBLE",     "AvgDayMoney DOUBLE",    "Profit DOUBLE",
    "EndProfit DOUBLE",     "PortfoProfit DOUBLE",    "PriceVolotality DOUBLE", "VolumeVolotality DOUBLE",
    "VolumeRelGradient DOUBLE"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(GroupStatistics, RiskOfAList) {
    // With a profit the risk is 100 * volatility / (volatility + profit), so 30 and 10 give 1000 /
    // 40 = 25. A profit of 0 or less gives 100, and no volatility beside a profit gives 0.
    const std::vector<std::tuple<double, double, double>> cases = {
        {10, 10, 50}, {0, 10, 100}, {-5, 10, 100}, {30, 10, 25}, {10, 0, 0}, {3, 1, static_cast<float>(100.0 / 4 * 1)}};
    for (auto [profit, volatility, risk] : cases) EXPECT_EQ(RiskOf(profit, volatility), risk) << profit << " " << volatility;
    // Rounded to single precision.
    EXPECT_EQ(RiskOf(2, 1), static_cast<double>(static_cast<float>(100.0 / 3)));
}

TEST_F(GroupStatistics, CategoryAnalysisOneRowPerCategoryWithItsShare) {
    // The money volumes add up to 1000 and the categories hold 400, 100 and 500, hence shares of
    // 40, 10 and 50. Category 1 has a mean profit of 15 and a mean volatility of 10, so its risk
    // is 1000 / 25 = 40; category 2 loses on average and gets 100.
    Market({{10, 10, 100, 1}, {20, 10, 300, 1}, {-4, 2, 50, 2}, {0, 1, 50, 2}, {6, 2, 500, 3}});
    Flag(5) = kFlagExcluded;  // flags do not matter here
    BuildCategoryAnalysis(s, Run());
    EXPECT_EQ(s.ErrorPosition, 18);
    EXPECT_EQ(Layout("CategoryAnalysis"),
              Concat(Concat({"Q23 SINGLE", "CategoryName TEXT"}, kFigureColumns), {"MarketPortion SINGLE", "Risk SINGLE"}));
    // Every figure column over its own indicator: the means of Q6, Q3, Q7, Q8, Q4, Q14, Q13.
    EXPECT_EQ(Rows("SELECT * FROM CategoryAnalysis"),
              (Table{{"1", "Category1", "2", "400", "200", "15", "3", "-1.5", "10", "11.5", "0.75", "40", "40"},
                     {"2", "Category2", "2", "100", "50", "-2", "7", "-3.5", "1.5", "13.5", "1.75", "10", "100"},
                     {"3", "Category3", "1", "500", "500", "6", "10", "-5", "2", "15", "2.5", "50", "25"}}));
    EXPECT_DOUBLE_EQ(Number("SELECT sum(MarketPortion) FROM CategoryAnalysis"), 100.0);
}

TEST_F(GroupStatistics, TrendGroupRowsPerGroupCodeWithTheirNames) {
    Market({{10, 10, 100, 1}, {20, 10, 300, 1}, {-4, 2, 50, 2}, {0, 1, 50, 2}, {6, 2, 500, 3}});
    // Set after Market, before the grouping that turns them into the codes -2 and -4.
    Flag(3) = kFlagSleeping;
    Flag(4) = kFlagExcluded;
    {
        db::Database db = Results();
        // Made by hand because the grouping is called here on its own; the connection is closed
        // before the grouping is given the path of the same file.
        db.execute(" CREATE TABLE Correlations(Stock1 SHORT, Stock2 SHORT, Correlation SINGLE); ");
        db.close();
    }
    // Stocks 1 and 2 form a group, 5 is an orphan.
    BuildTrendGroups(s, s.ResultsDbPath, {{1, 1, 1}, {1, 2, 0.8f}, {2, 1, 0.8f}, {2, 2, 1}, {5, 5, 1}});
    BuildTgroupAnalysis(s, Run());
    EXPECT_EQ(s.ErrorPosition, 19);
    EXPECT_EQ(Layout("TgroupAnalysis"),
              Concat(Concat({"GroupNum INTEGER"}, kFigureColumns), {"GroupName TEXT", "MarketPortion SINGLE", "Risk SINGLE"}));
    const Table rows = Rows("SELECT * FROM TgroupAnalysis ORDER BY GroupNum");
    // The lists overlap, so the shares do not add up to 100: each is taken of the total of 1000 in
    // row -5. Included leaves out only the excluded stock 4 and keeps the sleeping one: 100 + 300
    // + 50 + 500 = 950, a mean of 237.5 and a share of 95. Its profit of 8 and volatility of 6
    // give the risk 600 / 14.
    EXPECT_EQ(rows, (Table{{"-5", "5", "1000", "200", "6.4", "6", "-3", "5", "13", "1.5", "All", "100",
                            db::NumberToSqlText(static_cast<float>(100.0 * 5.0 / 11.4))},
                           {"-4", "1", "50", "50", "0", "8", "-4", "1", "14", "2", "Excluded", "5", "100"},
                           {"-3", "4", "950", "237.5", "8", "5.5", "-2.75", "6", "12.75", "1.375", "Included", "95",
                            db::NumberToSqlText(static_cast<float>(100.0 * 6.0 / 14.0))},
                           {"-2", "1", "50", "50", "-4", "6", "-3", "2", "13", "1.5", "Sleeping", "5", "100"},
                           {"-1", "1", "500", "500", "6", "10", "-5", "2", "15", "2.5", "Orphans", "50", "25"},
                           {"1", "2", "400", "200", "15", "3", "-1.5", "10", "11.5", "0.75", "TrendGroup 1", "40", "40"}}));
}

TEST_F(GroupStatistics, AMarketWithoutMoneyVolumeFails) {
    Market({{10, 10, 0, 1}, {20, 10, 0, 2}});
    // Cleared so that the 18 below can only come from the call under test.
    s.ErrorPosition = 0;
    EXPECT_THROW(BuildCategoryAnalysis(s, Run()), ArithmeticError);
    EXPECT_EQ(s.ErrorPosition, 18);
}

TEST_F(GroupStatistics, AMarketTotalBeyondSinglePrecisionFails) {
    // Each money volume is a 32-bit value, their sum is not: as an infinity it would give
    // every list a share of 0.
    Market({{10, 10, 3e38f, 1}, {20, 10, 2e38f, 2}});
    s.ErrorPosition = 0;
    // 3e38 and 2e38 each fit a 32-bit float, whose limit is about 3.4e38, but their sum of 5e38
    // does not.
    try {
        BuildCategoryAnalysis(s, Run());
        ADD_FAILURE() << "no failure";
    } catch (const ArithmeticError& e) {
        // The number is checked as well because a division by zero is reported with the same
        // exception type.
        EXPECT_EQ(e.number(), err::Overflow);
    }
    EXPECT_EQ(s.ErrorPosition, 18);
}

TEST_F(GroupStatistics, PortfolioAnalysisHasOneRowEvenWhenEmpty) {
    Market({{10, 10, 100, 1}, {20, 10, 300, 1}, {-4, 2, 50, 2}});
    {
        db::Database db = Results();
        // Stands in for the selection step. No stock has category 3, so Portfolio3 gets the
        // columns of QualityNew but no rows.
        db.selectInto("Portfolio1", "SELECT * FROM QualityNew WHERE Q23 = 1");
        db.selectInto("Portfolio3", "SELECT * FROM QualityNew WHERE Q23 = 3");
        db.close();
    }
    BuildPortfolioAnalysis(s, Run(), "1");
    EXPECT_EQ(s.ErrorPosition, 201);
    // Unlike the category and group tables, this one has no leading code column; GroupName alone
    // identifies the list.
    EXPECT_EQ(Layout("Portfolio1Analysis"), Concat(kFigureColumns, {"GroupName TEXT", "MarketPortion SINGLE", "Risk SINGLE"}));
    // The share is taken of the whole market, not of the portfolio: 400 of 450 is about 88.89
    // percent.
    EXPECT_EQ(Rows("SELECT * FROM Portfolio1Analysis"),
              (Table{{"2", "400", "200", "15", "3", "-1.5", "10", "11.5", "0.75", "Portfolio1",
                      db::NumberToSqlText(static_cast<float>(40000.0 / 450)), "40"}}));
    BuildPortfolioAnalysis(s, Run(), "3");
    // An empty list still yields its row: the count is 0, sums, means and share are NULL, and the
    // risk is 100 as for a list without profit.
    EXPECT_EQ(Rows("SELECT * FROM Portfolio3Analysis"),
              (Table{{"0", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "Portfolio3", "NULL", "100"}}));
    // The declared types must not depend on the values, although nearly every column is NULL here.
    EXPECT_EQ(Layout("Portfolio3Analysis"), Concat(kFigureColumns, {"GroupName TEXT", "MarketPortion SINGLE", "Risk SINGLE"}));
    // The number becomes part of a table name, so text that is no portfolio number has to end in
    // an Error, with QualityNew still in place afterwards.
    EXPECT_THROW(BuildPortfolioAnalysis(s, Run(), "4; DROP TABLE QualityNew"), Error);
    EXPECT_TRUE(Results().tableExists("QualityNew"));
}

}  // namespace
}  // namespace korvalin
