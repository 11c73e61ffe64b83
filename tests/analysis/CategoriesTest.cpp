/*
 * Checks how values are split into categories at repeated means, how the intervals and the
 * QualityNew table are written, and how the money filter flags stocks. CategoriesOf drives the
 * splitting tests: it puts the values into Q row 6, runs SplitIntoCategories and reads the
 * categories back from row 23. The intervals it hands out are then compared directly or passed to
 * WriteIntervalsTable, whose rows are read back by SQL.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/AnalyzeMarket.h"
#include "analysis/Categories.h"
#include "MarketFixture.h"

namespace korvalin {
namespace {

using Categories = test::MarketFixture;

constexpr float kE40 = kCategorySentinel;

// Stocks count from 1 while the vectors count from 0, hence the + 1 in both loops. A result of 0
// means that no interval held the value.
std::vector<float> CategoriesOf(test::MarketFixture& f, const std::vector<float>& values, int levels,
                                CategoryIntervals* intervals = nullptr) {
    f.Allocate(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) f.Q(6, static_cast<int>(i) + 1) = values[i];
    const CategoryIntervals ci = SplitIntoCategories(f.M(), 6, 23, levels);
    if (intervals) *intervals = ci;
    std::vector<float> out;
    for (size_t i = 0; i < values.size(); ++i) out.push_back(f.Q(23, static_cast<int>(i) + 1));
    return out;
}

// Exact equality is intended: the sentinel is the outer limit of the first and last interval, so a
// different rounding would move the border that decides between a category and 0.
TEST_F(Categories, TheSentinelIsEToThe40InSinglePrecision) {
    EXPECT_EQ(kE40, 2.35385266837020e17f);
    EXPECT_EQ(static_cast<double>(kE40), static_cast<double>(static_cast<float>(std::exp(40.0))));
}

TEST_F(Categories, SplitsAtTheMeansAndTheLastMatchingIntervalWins) {
    struct Case {
        const char* name;
        std::vector<float> values;
        int levels;
        std::vector<float> expected;
        int intervalCount;
    };
    // Intervals are closed below and open above. In the sentinel case kE40 therefore falls outside
    // and gets 0, while -kE40 is still inside; -3e17 lies below the lowest limit and gets 0. In
    // the case of 10 and 20, the value 10 lies in both interval 3, from 0 to 20, and interval 5,
    // from 10 to 15, and the later one wins.
    const std::vector<Case> cases = {
        {"5 7 9, one level: the mean 7 goes up", {5, 7, 9}, 1, {2, 1, 1}, 2},
        {"equal values land in category 1", {3, 3, 3, 3}, 2, {1, 1, 1, 1}, 4},
        {"10 and 20, three levels, overlapping empty intervals", {10, 20}, 3, {5, 1}, 8},
        {"values at and beyond the sentinels", {1, kE40, -kE40, -3e17f}, 1, {1, 0, 2, 0}, 2},
        {"no level: one interval", {-4, 4}, 0, {1, 1}, 1},
        {"a negative value under a positive mean", {-10, 10, 30}, 1, {2, 1, 1}, 2},
    };
    for (const Case& c : cases) {
        CategoryIntervals ci;
        const std::vector<float> got = CategoriesOf(*this, c.values, c.levels, &ci);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(ci.IntervalCount, c.intervalCount) << c.name;
    }
}

// Each level doubles the intervals, so six levels give 2^6 = 64; a seventh must change neither the
// count nor a category.
TEST_F(Categories, SevenLevelsActAsSix) {
    CategoryIntervals six, seven;
    const std::vector<float> values = {1, 2, 3, 50, 60, 1000, 7};
    const std::vector<float> bySix = CategoriesOf(*this, values, 6, &six);
    const std::vector<float> bySeven = CategoriesOf(*this, values, 7, &seven);
    EXPECT_EQ(six.IntervalCount, 64);
    EXPECT_EQ(seven.IntervalCount, 64);
    EXPECT_EQ(bySix, bySeven);
    EXPECT_EQ(bySix[5], 1.0f);  // the highest value stays in category 1
}

TEST_F(Categories, TheIntervalsOfTheTenAndTwentyExample) {
    CategoryIntervals ci;
    CategoriesOf(*this, {10, 20}, 3, &ci);
    // Level two leaves [20,e40) [15,20) [10,15) [-e40,10); the empty [15,20) splits at 0.
    const std::vector<std::pair<float, float>> expected = {{kE40, 20}, {20, 20}, {20, 0},  {0, 15},
                                                           {15, 10},   {10, 10}, {10, 0}, {0, -kE40}};
    ASSERT_EQ(ci.IntervalCount, 8);
    // The fourth interval has its high limit 0 below its low limit 15, so it can hold no value. It
    // is the lower half of the empty interval from 15 to 20, whose mean counts as 0.
    for (int t = 1; t <= 8; ++t) {
        EXPECT_EQ(ci.LimitHigh[t], expected[t - 1].first) << t;
        EXPECT_EQ(ci.LimitLow[t], expected[t - 1].second) << t;
        EXPECT_EQ(ci.IntervalMean[t], 0.0f) << t;
    }
}

TEST_F(Categories, MeanInIntervalIsClosedBelowOpenAboveInSinglePrecision) {
    Allocate(4);
    const float values[] = {1.0f, 2.0f, 3.0f, 16777216.0f};
    for (int i = 0; i < 4; ++i) Q(9, i + 1) = values[i];
    // The value 3 is left out at the open upper limit, so the mean is (1 + 2) / 2 = 1.5. The next
    // call includes 3 at its closed lower limit, and the one after finds no value and gives 0.
    EXPECT_EQ(MeanInInterval(M(), 9, 3.0f, 1.0f), 1.5f);
    EXPECT_EQ(MeanInInterval(M(), 9, 3.5f, 3.0f), 3.0f);
    EXPECT_EQ(MeanInInterval(M(), 9, 0.5f, -1.0f), 0.0f);
    // 2^24 + 1 + 2 + 3 in 32-bit loses the small terms: (16777216 + 1 = 16777216) ...
    const float sum = ((1.0f + 2.0f) + 3.0f) + 16777216.0f;
    EXPECT_EQ(MeanInInterval(M(), 9, kE40, -kE40), sum / 4.0f);
}

TEST_F(Categories, TheDriverCategorisationWritesOneIntervalRowPerCategory) {
    // The row counts are powers of two, one doubling per level: 50 stocks give one level and 51
    // already two, while 2001 give five.
    for (auto [stocks, rows] : std::vector<std::pair<int, int>>{{50, 2}, {51, 4}, {2001, 32}}) {
        // Each size needs a results database of its own, because writing DVintervals a second time
        // into the same one fails.
        test::TempDir folder;
        s.ResultsDbPath = folder.file("Results.mdb");
        db::Database::Create(s.ResultsDbPath).close();
        Allocate(stocks);
        for (int i = 1; i <= stocks; ++i) Q(6, i) = static_cast<float>(i * i);
        WriteIntervalsTable(s, Run(), SplitIntoCategories(M(), 6, 23, MoneyCategoryLevels(stocks)), "DVintervals",
                            "AverageDayMoney", "0.");
        EXPECT_EQ(Rows("SELECT * FROM DVintervals").size(), static_cast<size_t>(rows)) << stocks;
        EXPECT_EQ(s.ErrorPosition, 22);
        float highest = 0;
        for (int i = 1; i <= stocks; ++i) highest = std::max(highest, Q(23, i));
        // The highest category number equals the row count, so even the lowest interval holds a
        // stock; the stock with the largest value is in category 1.
        EXPECT_EQ(highest, static_cast<float>(rows)) << stocks;
        EXPECT_EQ(Q(23, stocks), 1.0f) << stocks;
    }
}

TEST_F(Categories, TheIntervalsTableNamesTheConditionsWithoutTheSentinels) {
    CategoryIntervals ci;
    CategoriesOf(*this, {1000.0f, 1468.0f}, 1, &ci);  // split at 1234
    WriteIntervalsTable(s, Run(), ci, "DVintervals", "AverageDayMoney", "0.");
    EXPECT_EQ(Layout("DVintervals"), (std::vector<std::string>{"IntervalNum INTEGER", "LimitHigh Single",
                                                               "LimitLow Single", "IntervalString TEXT"}));
    const auto rows = Rows("SELECT * FROM DVintervals ORDER BY IntervalNum");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", db::NumberToSqlText(kE40), "1234", "AverageDayMoney>=1234."}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "1234", db::NumberToSqlText(-kE40), "1234.>AverageDayMoney"}));

    // The mean of all four is 42 / 4 = 10.5; above it only 30 remains, and below it (0.4 + 1.6 +
    // 10) / 3 = 4. The format without decimals shows 10.5 as 11 in the condition text.
    CategoriesOf(*this, {0.4f, 1.6f, 10.0f, 30.0f}, 2, &ci);  // 10.5, then 30 and 4
    WriteIntervalsTable(s, Run(), ci, "Other", "X", "0.");
    const auto more = Rows("SELECT IntervalString FROM Other ORDER BY IntervalNum");
    EXPECT_EQ(more, (std::vector<std::vector<std::string>>{{"X>=30."}, {"30.>X>=11."}, {"11.>X>=4."}, {"4.>X"}}));
}

TEST_F(Categories, TheIntervalsTableFollowsTheDecimalSeparator) {
    s.Regional.decimalSeparator = ',';
    CategoryIntervals ci;
    CategoriesOf(*this, {1000.0f, 1468.0f}, 1, &ci);
    WriteIntervalsTable(s, Run(), ci, "DVintervals", "AverageDayMoney", "0.");
    EXPECT_EQ(Rows("SELECT IntervalString FROM DVintervals")[1][0], "1234,>AverageDayMoney");
}

TEST_F(Categories, AnExistingIntervalsTableFailsAtItsPosition) {
    CategoryIntervals ci;
    CategoriesOf(*this, {1, 2}, 1, &ci);
    WriteIntervalsTable(s, Run(), ci, "DVintervals", "AverageDayMoney", "0.");
    // Cleared so that the 22 checked below must come from the failing second call.
    s.ErrorPosition = 0;
    EXPECT_THROW(WriteIntervalsTable(s, Run(), ci, "DVintervals", "AverageDayMoney", "0."), DbError);
    EXPECT_EQ(s.ErrorPosition, 22);
}

TEST_F(Categories, QualityNewHoldsEveryStockWithItsCategoryName) {
    Allocate(3);
    // The quote and the apostrophe must reach the table unchanged. Row 0 below shows that this
    // slot belongs to stock 1.
    M().SymbolNames[181] = "A\"B'C";
    for (int i = 1; i <= 3; ++i)
        for (int k = 1; k <= 30; ++k) Q(k, i) = static_cast<float>(i * 100 + k) + 0.1f;
    // Set after the loop, which fills row 23 as well and would overwrite the categories.
    Q(23, 1) = 3;
    Q(23, 2) = 0;
    Q(23, 3) = 12;
    // Excluded and sleeping stocks must still get their rows, so three are expected below.
    Flag(2) = kFlagExcluded;
    Flag(3) = kFlagSleeping;
    WriteQualityNew(s, Run());
    EXPECT_EQ(s.ErrorPosition, 17);
    const auto layout = Layout("QualityNew");
    ASSERT_EQ(layout.size(), 33u);
    EXPECT_EQ(layout[0], "Symbol TEXT");
    EXPECT_EQ(layout[1], "SymbolNum INTEGER");
    EXPECT_EQ(layout[2], "CategoryName TEXT");
    for (int k = 1; k <= 30; ++k) EXPECT_EQ(layout[2 + k], std::string("Q").append(std::to_string(k)).append(" SINGLE"));

    const auto rows = Rows("SELECT * FROM QualityNew");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "A\"B'C");
    EXPECT_EQ(rows[0][2], "Category3");
    EXPECT_EQ(rows[1][2], "Category0");
    EXPECT_EQ(rows[2][2], "Category12");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i][1], std::to_string(i + 1));
        // Three columns precede Q1, so index 3 + 4 is Q5.
        EXPECT_EQ(rows[i][3 + 4], db::NumberToSqlText(static_cast<float>((i + 1) * 100 + 5) + 0.1f));  // Q5, single
    }
}

TEST_F(Categories, TheMoneyFilterAndTheSleepingStocks) {
    // Q6 of 10, 20, 30: the average 20 is met exactly by stock 2. Stock 4 sleeps (Q1 = 0).
    struct Case {
        int filter;
        std::vector<short> flags;
    };
    const std::vector<Case> cases = {
        {1, {0, 0, 0, -2}},
        {2, {-4, 0, 0, -4}},
        {3, {0, -4, -4, -2}},
    };
    for (const Case& c : cases) {
        Allocate(4);
        // The average is (10 + 20 + 40 + 10) / 4 = 20, with the sleeping stock 4 counted. Filter 2
        // drops the stocks below it and filter 3 those at or above it, so stock 2 passes the first
        // and fails the second. Under filter 2, stock 4 is both asleep and too low, and -4 wins
        // over -2.
        const float q6[] = {10, 20, 40, 10};
        for (int i = 1; i <= 4; ++i) {
            Q(6, i) = q6[i - 1];
            Q(1, i) = i == 4 ? 0.0f : 2.0f;
            // A nonzero start value shows that the filter writes the flag of stocks it keeps, too.
            Flag(i) = 7;  // whatever was there before
        }
        s.MoneyFilter = c.filter;
        EXPECT_DOUBLE_EQ(MarketAverageDayMoney(M()), 20.0);
        ApplyMoneyFilter(s, Run());
        std::vector<short> got;
        for (int i = 1; i <= 4; ++i) got.push_back(Flag(i));
        EXPECT_EQ(got, c.flags) << "filter " << c.filter;
    }
}

TEST_F(Categories, TheMarketAverageIsADoubleSumRoundedToSingleForTheComparison) {
    Allocate(3);
    // The double mean of these is a hair above the single value 16777217 rounds to.
    Q(6, 1) = 16777216.0f;
    Q(6, 2) = 16777218.0f;
    Q(6, 3) = 16777216.0f;
    // The mean is about 16777216.67. Compared as a double it would exclude stocks 1 and 3; singles
    // are 2 apart here, so it rounds down to 16777216 and they pass.
    const double mean = (16777216.0 + 16777218.0 + 16777216.0) / 3.0;
    EXPECT_DOUBLE_EQ(MarketAverageDayMoney(M()), mean);
    s.MoneyFilter = 2;
    // Nonzero Q1 keeps the stocks from counting as asleep, so the flags depend on the money
    // comparison alone.
    Q(1, 1) = Q(1, 2) = Q(1, 3) = 1;
    ApplyMoneyFilter(s, Run());
    // float(mean) is 16777216: the stocks at 16777216 meet it.
    EXPECT_EQ(static_cast<float>(mean), 16777216.0f);
    EXPECT_EQ(Flag(1), 0);
    EXPECT_EQ(Flag(3), 0);
}

}  // namespace
}  // namespace korvalin
