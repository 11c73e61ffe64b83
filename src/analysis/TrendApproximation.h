#pragma once
// Discrete orthonormal polynomial trends over the analysed window.
//
// The basis B1 .. BT lives in SeriesMatrix columns first .. first + T - 1. Each Bk is 0
// outside the analysed rows a .. b and a polynomial of degree k - 1 in x(r) = 2r - N - 1
// on them (N = DayCount), built by modified Gram-Schmidt with a normalisation before and
// after the orthogonalisation. Every value, product, sum and quotient is a 32-bit float,
// sums running sequentially in row order, so results are reproducible to the last bit.
#include "setup/AnalysisState.h"

namespace korvalin {

struct Session;

// Builds B1 .. BtermCount of the windows from column `first` on and records both in the session.
void BuildTrendBasis(Session& s, const AnalysisWindows& w, int first, int termCount);

// The stopping rule shared by the fits and the quality indicator Q1: with E the analysed
// energy of the source, adds polynomials while fewer than TrendTermCount are taken and the
// unexplained share 1 - (c1^2 + ... + ck^2) / E is above the tolerance. Returns the number
// of polynomials taken (0 when E is not positive). When target > 0, the target column is
// cleared first and receives the fitted curve over every row.
int FitTrendTerms(WorkingMatrices& m, const AnalysisWindows& w, int basisColumn, int termCount, float tolerance,
                  int source, int target);

// Writes into the target column the projection of the source column on the session's basis
// (built for the windows w), with as many polynomials as the stopping rule takes.
void FitTrend(Session& s, const AnalysisWindows& w, int target, int source, float tolerance);

// Replaces every loaded stock's column by its trend, fitted through the scratch column.
void ReplaceSeriesByTrend(Session& s, const AnalysisWindows& w, float tolerance, int scratch);

// 32-bit inner products of two SeriesMatrix columns: over the displayed rows 1 .. N, and
// over the analysed rows a .. b.
float FullInnerProduct(const WorkingMatrices& m, const AnalysisWindows& w, int c1, int c2);
float AnalyzedInnerProduct(const WorkingMatrices& m, const AnalysisWindows& w, int c1, int c2);

}  // namespace korvalin
