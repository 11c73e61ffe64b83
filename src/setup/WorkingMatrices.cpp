/*
 * Sizes and clears the working matrices for a given number of symbols and days, and zeroes, adds
 * or copies whole columns of SeriesMatrix. AllocateMatrices has to run first, because the column
 * operations use their column numbers unchecked.
 */
#include "setup/WorkingMatrices.h"

#include <algorithm>
#include <string>

namespace korvalin {

void AllocateMatrices(WorkingMatrices& m, long symbolCount, long dayCount) {
    m.StockColumnBase = kStockColumnBase;
    // For 500 symbols the capacity is 510, which makes 690 columns with the 180 work columns and
    // 691 names and flags, index 0 being unused.
    m.StockCapacity = static_cast<int>(std::clamp(symbolCount + 10, 0L, static_cast<long>(kMatrixLimit)));
    m.DayCapacity = static_cast<int>(std::clamp(dayCount + 10, 0L, static_cast<long>(kMatrixLimit)));
    const int columns = m.StockColumnBase + m.StockCapacity;
    // Allocate() replaces the old storage with zeros, which is the cleared state of every
    // column; the names and flags are rebuilt the same way.
    m.SeriesMatrix.Allocate(m.DayCapacity, columns);
    m.QualityMatrix.Allocate(kQualityRows, columns);
    m.SymbolNames.assign(static_cast<std::size_t>(columns) + 1, std::string());
    m.StockFlags.assign(static_cast<std::size_t>(columns) + 1, kFlagCandidate);
    m.StockCount = 0;
}

void ClearColumn(WorkingMatrices& m, int column) {
    float* c = m.SeriesMatrix.Column(column);
    std::fill(c, c + m.SeriesMatrix.rows(), 0.0f);
}

void AddScaledColumn(WorkingMatrices& m, int target, float factor, int source) {
    float* t = m.SeriesMatrix.Column(target);
    const float* src = m.SeriesMatrix.Column(source);
    const int rows = m.SeriesMatrix.rows();
    for (int r = 0; r < rows; ++r) t[r] = src[r] * factor + t[r];
}

void CopyColumn(WorkingMatrices& m, int target, int source) {
    // std::copy does not allow the destination to start inside the source range, so copying a
    // column onto itself has to stop here.
    if (target == source) return;
    const float* src = m.SeriesMatrix.Column(source);
    std::copy(src, src + m.SeriesMatrix.rows(), m.SeriesMatrix.Column(target));
}

}  // namespace korvalin
