#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "analysis/Correlations.h"
#include "MarketFixture.h"

namespace korvalin {
namespace {

using Correlations = test::MarketFixture;

CorrelationRows StoredRows(test::MarketFixture& f, const std::string& table = "Correlations") {
    CorrelationRows rows;
    for (const auto& r : f.Rows("SELECT Stock1, Stock2, Correlation FROM " + table))
        rows.push_back({static_cast<short>(std::stoi(r[0])), static_cast<short>(std::stoi(r[1])), std::stof(r[2])});
    return rows;
}

// The table the pairwise coefficient gives, in the stored order.
CorrelationRows ExpectedRows(test::MarketFixture& f, float limit) {
    const WorkingMatrices& m = f.M();
    const AnalysisWindows& w = f.s.Analysis.Windows;
    CorrelationRows rows;
    for (int i = 1; i <= m.StockCount; ++i)
        for (int j = i; j <= m.StockCount; ++j) {
            if (f.Flag(i) != 0 || f.Flag(j) != 0) continue;
            const float r = j == i ? 1.0f
                                   : CorrelationCoefficient(m.SeriesMatrix, 180 + i, 180 + j, static_cast<int>(w.AnalyzeFrom),
                                                            static_cast<int>(w.AnalyzeTo));
            if (!(r > limit)) continue;
            rows.push_back({static_cast<short>(i), static_cast<short>(j), r});
            if (j != i) rows.push_back({static_cast<short>(j), static_cast<short>(i), r});
        }
    return rows;
}

TEST_F(Correlations, TheCoefficientOfKnownCurves) {
    Allocate(5, 6);
    const float x[] = {1, 2, 4, 3, 6, 5};
    for (int d = 1; d <= 6; ++d) {
        Series(d, 1) = x[d - 1];
        Series(d, 2) = 2.5f * x[d - 1] + 7.0f;  // a positive multiple, shifted
        Series(d, 3) = -3.0f * x[d - 1];        // a negative multiple
        Series(d, 4) = 42.0f;                   // flat
        Series(d, 5) = static_cast<float>(d);
    }
    const FloatMatrix& sm = M().SeriesMatrix;
    EXPECT_NEAR(CorrelationCoefficient(sm, 181, 182, 1, 6), 1.0f, 1e-6f);
    EXPECT_NEAR(CorrelationCoefficient(sm, 181, 183, 1, 6), -1.0f, 1e-6f);
    EXPECT_EQ(CorrelationCoefficient(sm, 181, 184, 1, 6), 0.0f);
    EXPECT_EQ(CorrelationCoefficient(sm, 184, 184, 1, 6), 0.0f);
    // Against a double-precision Pearson coefficient of x and the day numbers.
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int d = 1; d <= 6; ++d) {
        sx += x[d - 1], sy += d, sxx += x[d - 1] * x[d - 1], sxy += x[d - 1] * d, syy += d * d;
    }
    const double reference = (sxy / 6 - sx * sy / 36) / std::sqrt((sxx / 6 - sx * sx / 36) * (syy / 6 - sy * sy / 36));
    EXPECT_NEAR(CorrelationCoefficient(sm, 181, 185, 1, 6), reference, 1e-5);
    // Only the given rows count: over rows 2..3 the curves 1 and 5 both rise.
    EXPECT_NEAR(CorrelationCoefficient(sm, 181, 185, 2, 3), 1.0f, 1e-6f);
    EXPECT_EQ(CorrelationCoefficient(sm, 181, 185, 4, 3), 0.0f);  // no row at all
}

TEST_F(Correlations, TheRootIsTakenInDoublePrecision) {
    // Expected coefficients computed apart from this code, step by step in 32-bit as the
    // rule says, with the root of the 32-bit variance product in double; a 32-bit root
    // changes the last bit of each (the bits it would give in the comment).
    const struct {
        std::vector<float> x, y;
        std::uint32_t bits;
    } cases[] = {
        {{29.25f, 60.5f, 93.25f, 16.0f, 19.25f, 78.5f}, {22.0f, 56.75f, 84.5f, 17.25f, 74.75f, 37.25f}, 0x3ef0869e},  // 9f
        {{81.25f, 27.0f, 47.0f, 63.5f, 28.25f}, {79.0f, 25.0f, 83.0f, 49.25f, 81.5f}, 0x3e9c0650},                  // 51
        {{73.5f, 20.25f, 31.25f, 67.25f, 61.25f, 80.25f}, {45.5f, 27.5f, 65.0f, 80.25f, 45.5f, 63.0f}, 0x3ee1d607},  // 06
        {{16.75f, 68.25f, 97.0f, 81.5f, 60.0f, 60.75f, 61.0f, 60.25f},
         {23.25f, 71.5f, 91.0f, 61.25f, 17.75f, 34.25f, 18.5f, 36.5f}, 0x3f3ae764},  // 63
        {{77.75f, 81.0f, 71.75f, 23.5f, 81.5f, 17.25f, 41.75f, 34.25f},
         {45.25f, 15.25f, 22.5f, 74.75f, 67.75f, 81.75f, 13.5f, 18.0f}, 0xbeb2fe4e},  // 4d
    };
    for (const auto& c : cases) {
        const int days = static_cast<int>(c.x.size());
        Allocate(2, days);
        for (int d = 1; d <= days; ++d) {
            Series(d, 1) = c.x[d - 1];
            Series(d, 2) = c.y[d - 1];
        }
        const float r = CorrelationCoefficient(M().SeriesMatrix, 181, 182, 1, days);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r), c.bits) << std::hexfloat << r << " for " << c.x[0];
    }
}

TEST_F(Correlations, TheSumsAreSinglePrecision) {
    // Values near 2^24 lose their last bit in 32-bit sums; the result is what those sums give.
    Allocate(2, 3);
    const float a[] = {16777216.0f, 16777218.0f, 16777220.0f};
    const float b[] = {1.0f, 2.0f, 3.0f};
    float sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int d = 1; d <= 3; ++d) {
        Series(d, 1) = a[d - 1];
        Series(d, 2) = b[d - 1];
        sx += a[d - 1], sy += b[d - 1], sxx += a[d - 1] * a[d - 1], sxy += a[d - 1] * b[d - 1], syy += b[d - 1] * b[d - 1];
    }
    const float expected = CorrelationFromSums(sx, sy, sxx, sxy, syy, 3);
    EXPECT_EQ(CorrelationCoefficient(M().SeriesMatrix, 181, 182, 1, 3), expected);
    // In 32-bit the variance of the large curve vanishes.
    EXPECT_EQ(expected, 0.0f);
}

TEST_F(Correlations, UndefinedResultsAreZero) {
    // A positive variance whose 32-bit product with the other underflows to 0.
    EXPECT_EQ(CorrelationFromSums(3e-20f, 3e-20f, 6e-40f, 5e-40f, 6e-40f, 2), 0.0f);
    EXPECT_EQ(CorrelationFromSums(1, 1, 1, 1, 1, 0), 0.0f);
    const float big = 3e38f;
    EXPECT_EQ(CorrelationFromSums(big, big, INFINITY, INFINITY, INFINITY, 2), 0.0f);
}

TEST_F(Correlations, ACoefficientRoundedAboveOneIsKeptButPassesNoLimitOfOne) {
    // The 32-bit moments of these proportional curves give a covariance above the root of
    // the variances (r = 1.00056). The value is stored as computed; a limit of 1 must still
    // store nothing, else a stock without its self row would lead a group it is not in.
    Allocate(3, 5);
    const float x[] = {197.0f, 198.25f, 199.5f, 200.75f, 202.0f};
    for (int d = 1; d <= 5; ++d) Series(d, 1) = x[d - 1], Series(d, 2) = 3.0f * x[d - 1], Series(d, 3) = -3.0f * x[d - 1];
    const FloatMatrix& sm = M().SeriesMatrix;
    const float r = CorrelationCoefficient(sm, 181, 182, 1, 5);
    EXPECT_GT(r, 1.0f);
    EXPECT_TRUE(BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "Correlations", 1.0f).empty());
    EXPECT_TRUE(StoredRows(*this).empty());

    const auto rows = BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "C2", 0.5f);
    ASSERT_EQ(rows.size(), 5u);  // three self rows and the pair 1-2 in both orders
    EXPECT_EQ(rows[1].Stock1, 1);
    EXPECT_EQ(rows[1].Stock2, 2);
    EXPECT_EQ(rows[1].Correlation, r);
}

TEST_F(Correlations, TheTableMatchesThePairwiseCoefficientBitForBit) {
    // Correlated curves of three sectors, some candidates flagged; analysed rows 3..40 of 45.
    const int stocks = 37, days = 45;
    Allocate(stocks, days);
    s.Analysis.Windows.AnalyzeFrom = 3;
    s.Analysis.Windows.AnalyzeTo = 40;
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<std::vector<float>> sector(3, std::vector<float>(days + 1));
    for (auto& f : sector)
        for (int d = 1; d <= days; ++d) f[d] = f[d - 1] + noise(rng);
    for (int i = 1; i <= stocks; ++i)
        for (int d = 1; d <= days; ++d) Series(d, i) = 100.0f + 3.0f * sector[i % 3][d] + 0.7f * noise(rng);
    Flag(4) = kFlagSleeping;
    Flag(17) = kFlagExcluded;
    for (float limit : {0.0f, 0.7071068f, 0.95f}) {
        test::TempDir folder;
        s.ResultsDbPath = folder.file("Results.mdb");
        db::Database::Create(s.ResultsDbPath).close();
        const CorrelationRows returned =
            BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "Correlations", limit);
        const CorrelationRows expected = ExpectedRows(*this, limit);
        EXPECT_EQ(returned, expected) << limit;
        EXPECT_EQ(StoredRows(*this), expected) << limit;
        EXPECT_GT(expected.size(), static_cast<size_t>(stocks - 2)) << limit;  // more than the self rows
        EXPECT_EQ(s.ErrorPosition, 13);
        for (const CorrelationRow& row : expected) {
            EXPECT_NE(row.Stock1, 4);
            EXPECT_NE(row.Stock1, 17);
        }
        EXPECT_EQ(Layout("Correlations"), (std::vector<std::string>{"Stock1 SHORT", "Stock2 SHORT", "Correlation SINGLE"}));
    }
}

TEST_F(Correlations, TheLimitIsStrict) {
    // Stock 1 and 2 correlate at some r; with the limit at exactly r the pair is left out.
    Allocate(3, 5);
    const float x[] = {1, 3, 2, 5, 4}, y[] = {2, 3, 1, 5, 5}, z[] = {5, 4, 3, 2, 1};
    for (int d = 1; d <= 5; ++d) Series(d, 1) = x[d - 1], Series(d, 2) = y[d - 1], Series(d, 3) = z[d - 1];
    const float r = CorrelationCoefficient(M().SeriesMatrix, 181, 182, 1, 5);
    ASSERT_GT(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    const CorrelationRows atLimit = BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "AtLimit", r);
    EXPECT_EQ(atLimit, (CorrelationRows{{1, 1, 1.0f}, {2, 2, 1.0f}, {3, 3, 1.0f}}));
    const CorrelationRows below =
        BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "Below", std::nextafter(r, 0.0f));
    EXPECT_EQ(below, (CorrelationRows{{1, 1, 1.0f}, {1, 2, r}, {2, 1, r}, {2, 2, 1.0f}, {3, 3, 1.0f}}));
    EXPECT_EQ(StoredRows(*this, "Below"), below);
    // Limit 1: not even the self rows; the negatively correlated stock 3 never passes 0.
    EXPECT_TRUE(BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "One", 1.0f).empty());
    EXPECT_TRUE(StoredRows(*this, "One").empty());
    for (const CorrelationRow& row : BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "Zero", 0.0f))
        if (row.Stock1 == 3 || row.Stock2 == 3) {
            EXPECT_EQ(row.Stock1, row.Stock2);
        }
}

TEST_F(Correlations, AnExistingTableFailsAtItsPosition) {
    Allocate(2, 5);
    BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "Correlations", 0.0f);
    s.ErrorPosition = 0;
    EXPECT_THROW(BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "Correlations", 0.0f), DbError);
    EXPECT_EQ(s.ErrorPosition, 13);
}

TEST_F(Correlations, ManyRowsAreStoredInOrder) {
    // More rows than one multi-row insert holds, with a remainder.
    const int stocks = 23;
    Allocate(stocks, 8);
    for (int i = 1; i <= stocks; ++i)
        for (int d = 1; d <= 8; ++d) Series(d, i) = static_cast<float>(d * (i % 5 + 1) + (d % 3) * (i % 2));
    const CorrelationRows rows = BuildCorrelations(s, s.Analysis.Windows, s.ResultsDbPath, "Correlations", 0.0f);
    EXPECT_GT(rows.size(), 250u);
    EXPECT_EQ(StoredRows(*this), rows);
    EXPECT_EQ(rows, ExpectedRows(*this, 0.0f));
}

}  // namespace
}  // namespace korvalin
