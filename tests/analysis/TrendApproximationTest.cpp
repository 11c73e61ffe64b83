/*
 * Fits low-order polynomials to single-precision price columns and checks how many are taken, how
 * exact the fit is and which rows it touches. TrendFixture sets the day windows, allocates the
 * matrices and builds the basis in columns of the same SeriesMatrix that holds the prices. The
 * tests then fill a source column and run a fit on it. Rows outside the analysed window must come
 * out as exact zeros.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AnalyzeMarket.h"
#include "analysis/TrendApproximation.h"
#include "setup/WorkingMatrices.h"
#include "shell/Session.h"
#include "support/ScriptedUserInterface.h"

namespace korvalin {
namespace {

// A session with displayed rows 1 .. n, analysed rows a .. b and the basis of the trend
// parameters the driver chooses for them.
struct TrendFixture {
    // Members are built in declaration order, so ui must stand before s, which is constructed from
    // it.
    test::ScriptedUserInterface ui;
    Session s{ui, RegionalSettings{}};
    TrendFixture(long n, long a, long b, int stocks = 1) {
        s.Analysis.Windows = {1, n, n, a, b};
        AllocateMatrices(s.Analysis.Matrices, stocks, n);
        const TrendParameters p = ChooseTrendParameters(b - a + 1);
        s.Analysis.TrendTolerance = p.tolerance;
        // The basis is written into SeriesMatrix columns, so the matrices must be allocated first.
        // This call also records the term count that the tests read back.
        BuildTrendBasis(s, s.Analysis.Windows, kTrendBasisColumn, p.termCount);
    }
    WorkingMatrices& m() { return s.Analysis.Matrices; }
    // Rows count from 1: values[i] goes to row firstRow + i, narrowed to float. Rows beyond the
    // list keep what they held.
    void SetColumn(int c, const std::vector<double>& values, long firstRow = 1) {
        for (size_t i = 0; i < values.size(); ++i)
            m().SeriesMatrix(static_cast<int>(firstRow + static_cast<long>(i)), c) = static_cast<float>(values[i]);
    }
    int Taken(int source) {
        const AnalysisState& a = s.Analysis;
        return FitTrendTerms(m(), a.Windows, a.TrendBasisColumn, a.TrendTermCount, a.TrendTolerance, source, 0);
    }
};

TEST(TrendApproximation, FiveDayFitsTakeAsManyPolynomialsAsTheEnergyNeeds) {
    struct Case {
        std::vector<double> prices;
        int taken;  // Q1 + 1
    };
    // For 100 to 140 the mean 120 leaves 1000 of an energy of 73000, so the linear term is needed.
    // For 100 to 102 it leaves 2.5 of about 51000, some 49 millionths, which is still too much. A
    // column of zeros has no energy to explain and takes no polynomial.
    const Case cases[] = {
        {{100, 110, 120, 130, 140}, 2},
        {{100, 100.5, 101, 101.5, 102}, 2},
        {{100, 100.1, 100.2, 100.3, 100.4}, 1},  // the constant leaves about two millionths
        {{100, 100, 100, 100, 100}, 1},
        {{0, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        TrendFixture f(5, 1, 5);
        EXPECT_EQ(f.s.Analysis.TrendTermCount, 3);
        f.SetColumn(2, c.prices);
        EXPECT_EQ(f.Taken(2), c.taken) << c.prices[1];
        // A positive multiple needs the same number of polynomials.
        std::vector<double> scaled;
        for (double p : c.prices) scaled.push_back(p * 100.0 / c.prices.front());
        // For the zero prices the scaling is 0 / 0, which gives NaN; this condition keeps those
        // values out of the matrix.
        if (c.prices.front() > 0) {
            f.SetColumn(3, scaled);
            EXPECT_EQ(f.Taken(3), c.taken) << c.prices[1];
        }
    }
}

TEST(TrendApproximation, BasisIsOrthonormalAndZeroOutsideTheAnalysedRows) {
    struct Case {
        long n, a, b;
    };
    // The windows lie inside the rows, at their end, and over all of them.
    for (const Case c : {Case{250, 100, 200}, Case{60, 21, 60}, Case{7, 1, 7}}) {
        TrendFixture f(c.n, c.a, c.b);
        // Whatever lies in other columns does not reach the basis.
        for (int r = 1; r <= f.m().DayCapacity; ++r) f.m().SeriesMatrix(r, 181) = 5.0f;
        const int terms = f.s.Analysis.TrendTermCount;
        for (int j = 1; j <= terms; ++j) {
            const int cj = kTrendBasisColumn + j - 1;
            for (int r = 1; r <= f.m().DayCapacity; ++r) {
                if (r < c.a || r > c.b) {
                    ASSERT_EQ(f.m().SeriesMatrix(r, cj), 0.0f) << "B" << j << " row " << r;
                }
            }
            // The inner product is symmetric, so k up to j covers all pairs; k == j checks the
            // length of 1.
            for (int k = 1; k <= j; ++k) {
                const float ip = FullInnerProduct(f.m(), f.s.Analysis.Windows, cj, kTrendBasisColumn + k - 1);
                EXPECT_NEAR(ip, j == k ? 1.0f : 0.0f, 2e-5f) << "n " << c.n << " B" << j << " B" << k;
            }
        }
        // B1 is the constant 1 / sqrt(n) on the analysed rows.
        EXPECT_FLOAT_EQ(f.m().SeriesMatrix(static_cast<int>(c.a), kTrendBasisColumn),
                        1.0f / std::sqrt(static_cast<float>(c.b - c.a + 1)));
    }
}

TEST(TrendApproximation, FitReproducesAPolynomialOnTheAnalysedRowsOnly) {
    // A quadratic lies wholly in the span of these three terms, so the fit must return it up to
    // rounding: 60.5 at row 3 and 88.5 at row 7. Row 2 holds 56 in the source but must be 0 in the
    // result.
    TrendFixture f(9, 3, 7);  // 5 analysed days: constant, linear and quadratic terms
    std::vector<double> quadratic;
    for (int r = 1; r <= 9; ++r) quadratic.push_back(50.0 + 2.0 * r + 0.5 * r * r);
    f.SetColumn(181, quadratic);
    FitTrend(f.s, f.s.Analysis.Windows, 1, 181, 0.0f);  // tolerance 0: every polynomial is taken
    for (int r = 1; r <= f.m().DayCapacity; ++r) {
        if (r >= 3 && r <= 7) EXPECT_NEAR(f.m().SeriesMatrix(r, 1), quadratic[static_cast<size_t>(r - 1)], 1e-3) << r;
        else EXPECT_EQ(f.m().SeriesMatrix(r, 1), 0.0f) << r;
    }
}

TEST(TrendApproximation, NeverMoreThanTheTermCountPolynomials) {
    TrendFixture f(40, 1, 40);
    EXPECT_EQ(f.s.Analysis.TrendTermCount, 8);
    std::vector<double> noisy;
    // The values jump with a period of six days (137, 84, 130, 77, 144, 70), too rough for a few
    // smooth terms to meet the tolerance, so the term count is what ends the fit.
    for (int r = 1; r <= 40; ++r) noisy.push_back(100.0 + (r % 2 ? 30.0 : -30.0) + (r % 3) * 7.0);
    f.SetColumn(2, noisy);
    EXPECT_EQ(f.Taken(2), 8);  // Q1 = 7
}

TEST(TrendApproximation, ReplaceSeriesByTrendOverwritesEveryStockColumn) {
    TrendFixture f(12, 3, 10, 2);
    f.m().StockCount = 2;
    std::vector<double> line, zeros(12, 0.0);
    for (int r = 1; r <= 12; ++r) line.push_back(100.0 + r);
    f.SetColumn(181, line);
    f.SetColumn(182, zeros);
    // The trend replaces its own source column: row 2 held 102 and must become 0, while row 3
    // stays near 103. The zero column takes no polynomial and must stay zero.
    ReplaceSeriesByTrend(f.s, f.s.Analysis.Windows, f.s.Analysis.TrendTolerance, 1);
    for (int r = 1; r <= f.m().DayCapacity; ++r) {
        if (r >= 3 && r <= 10) EXPECT_NEAR(f.m().SeriesMatrix(r, 181), 100.0 + r, 1e-3) << r;
        else EXPECT_EQ(f.m().SeriesMatrix(r, 181), 0.0f) << r;
        EXPECT_EQ(f.m().SeriesMatrix(r, 182), 0.0f) << r;
    }
}

}  // namespace
}  // namespace korvalin
