#pragma once
// Allocation of the working matrices and the three column operations of SeriesMatrix.
// The column operations always run over the full row capacity, not only the displayed
// days, so the margin rows stay 0 wherever the sources are 0.
#include "setup/AnalysisState.h"

namespace korvalin {

// StockCapacity = symbolCount + 10 and DayCapacity = dayCount + 10, each at most 30000;
// allocates the four matrices afresh, every cell 0 or empty text.
void AllocateMatrices(WorkingMatrices& m, long symbolCount, long dayCount);

// SeriesMatrix(r, column) = 0 for every row.
void ClearColumn(WorkingMatrices& m, int column);
// SeriesMatrix(r, target) = SeriesMatrix(r, source) * factor + SeriesMatrix(r, target), in 32-bit.
void AddScaledColumn(WorkingMatrices& m, int target, float factor, int source);
// SeriesMatrix(r, target) = SeriesMatrix(r, source).
void CopyColumn(WorkingMatrices& m, int target, int source);

}  // namespace korvalin
