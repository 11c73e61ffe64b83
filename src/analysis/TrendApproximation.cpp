/*
 * Builds orthonormal polynomial columns in SeriesMatrix and projects other columns onto them, so
 * that a series can be replaced by its smooth trend. BuildTrendBasis has to run first for the same
 * windows, because FitTrend reads the basis column and term count it records in the session.
 * ReplaceSeriesByTrend sends the stocks one by one through FitTrend into a scratch column and
 * copies the result back. Basis, scratch and stock columns share one matrix and must not overlap.
 */
#include "analysis/TrendApproximation.h"

#include <cmath>

#include "setup/WorkingMatrices.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

// Rows are 1-based and both ends are included; from > to gives 0.
float InnerProduct(const WorkingMatrices& m, int from, int to, int c1, int c2) {
    const float* x = m.SeriesMatrix.Column(c1);
    const float* y = m.SeriesMatrix.Column(c2);
    float sum = 0.0f;
    for (int r = from; r <= to; ++r) {
        // Folding these two lines into one expression could permit a fused multiply-add, which
        // rounds once instead of twice.
        const float product = x[r - 1] * y[r - 1];
        sum += product;
    }
    return sum;
}

// Divides rows 1 .. N by the column's norm; a column without positive energy stays.
void Normalize(WorkingMatrices& m, const AnalysisWindows& w, int column) {
    const float energy = FullInnerProduct(m, w, column, column);
    // The negated test also stops on NaN, which energy <= 0 would let through.
    if (!(energy > 0.0f)) return;
    const float norm = std::sqrt(energy);
    float* c = m.SeriesMatrix.Column(column);
    for (long r = 1; r <= w.DayCount; ++r) c[r - 1] = c[r - 1] / norm;
}

}  // namespace

float FullInnerProduct(const WorkingMatrices& m, const AnalysisWindows& w, int c1, int c2) {
    return InnerProduct(m, 1, static_cast<int>(w.DayCount), c1, c2);
}

float AnalyzedInnerProduct(const WorkingMatrices& m, const AnalysisWindows& w, int c1, int c2) {
    return InnerProduct(m, static_cast<int>(w.AnalyzeFrom), static_cast<int>(w.AnalyzeTo), c1, c2);
}

void BuildTrendBasis(Session& s, const AnalysisWindows& w, int first, int termCount) {
    AnalysisState& a = s.Analysis;
    WorkingMatrices& m = a.Matrices;
    a.TrendBasisColumn = first;
    a.TrendTermCount = termCount;
    if (termCount < 1) return;

    ClearColumn(m, first);
    float* b1 = m.SeriesMatrix.Column(first);
    // The zeros outside the analysed rows carry over to the later columns, which are products and
    // sums of earlier ones.
    for (long r = w.AnalyzeFrom; r <= w.AnalyzeTo; ++r) b1[r - 1] = 1.0f;
    Normalize(m, w, first);
    const int n = static_cast<int>(w.DayCount);
    for (int k = 2; k <= termCount; ++k) {
        const int column = first + k - 1;
        ClearColumn(m, column);
        float* bk = m.SeriesMatrix.Column(column);
        const float* previous = m.SeriesMatrix.Column(column - 1);
        // Multiplying by x(r) raises the degree by one; for n = 5 the factors are -4, -2, 0, 2, 4.
        for (int r = 1; r <= n; ++r) bk[r - 1] = static_cast<float>(2 * r - n - 1) * previous[r - 1];
        Normalize(m, w, column);
        for (int j = 1; j < k; ++j) {
            // The coefficient comes from the column as already reduced by the earlier terms, which
            // keeps rounding errors from piling up.
            const float d = FullInnerProduct(m, w, column, first + j - 1);
            AddScaledColumn(m, column, -d, first + j - 1);
        }
        Normalize(m, w, column);
    }
}

int FitTrendTerms(WorkingMatrices& m, const AnalysisWindows& w, int basisColumn, int termCount, float tolerance,
                  int source, int target) {
    // Clearing comes before the energy test, so a source without energy yields a zero curve.
    // Source and target must therefore differ.
    if (target > 0) ClearColumn(m, target);
    const float energy = AnalyzedInnerProduct(m, w, source, source);
    if (!(energy > 0.0f)) return 0;
    float acc = 0.0f;
    float residual = 1.0f;
    int taken = 0;
    while (taken < termCount && residual > tolerance) {
        ++taken;
        const int basis = basisColumn + taken - 1;
        const float c = AnalyzedInnerProduct(m, w, source, basis);
        const float square = c * c;
        acc = acc + square;
        // With E = 100 and a first c of 9 the residual is 0.19: a tolerance of 0.2 stops here, 0.1
        // takes another term.
        residual = 1.0f - acc / energy;
        if (target > 0) AddScaledColumn(m, target, c, basis);
    }
    return taken;
}

void FitTrend(Session& s, const AnalysisWindows& w, int target, int source, float tolerance) {
    AnalysisState& a = s.Analysis;
    FitTrendTerms(a.Matrices, w, a.TrendBasisColumn, a.TrendTermCount, tolerance, source, target);
}

void ReplaceSeriesByTrend(Session& s, const AnalysisWindows& w, float tolerance, int scratch) {
    WorkingMatrices& m = s.Analysis.Matrices;
    ProgressBegin(s, m.StockCount);
    for (int i = 1; i <= m.StockCount; ++i) {
        ProgressStep(s);
        const int column = m.StockColumnBase + i;
        FitTrend(s, w, scratch, column, tolerance);
        CopyColumn(m, column, scratch);
    }
    ProgressEnd(s);
}

}  // namespace korvalin
