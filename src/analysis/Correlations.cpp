#include "analysis/Correlations.h"

#include <algorithm>
#include <cmath>

#include "analysis/ResultsSchema.h"
#include "db/Database.h"
#include "db/RowSource.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

constexpr long kCorrelationsPosition = 13;
// Stocks whose cross products are accumulated together, so that one pass over the
// day-major series serves several of them.
constexpr int kBlock = 4;

// The name under which the rows being appended are a table of the connection.
constexpr const char* kRowSourceName = "korvalin_correlation_rows";

// Cross sums sum(x_a * y_b) over the rows, sequential in 32-bit for every b; a block of
// stocks at a time. `days` is day-major: days[d * width + b].
__attribute__((target_clones("avx2", "default"))) void CrossSums(const float* days, int dayCount, int width, const int* blockStocks, int blockSize, int fromB,
               float* const* acc) {
    for (int k = 0; k < blockSize; ++k) std::fill(acc[k] + fromB, acc[k] + width, 0.0f);
    const int count = width - fromB;
    if (count <= 0) return;
    for (int d = 0; d < dayCount; ++d) {
        const float* row = days + static_cast<std::size_t>(d) * width;
        const float* __restrict t = row + fromB;
        if (blockSize == kBlock) {
            float* __restrict a0 = acc[0] + fromB;
            float* __restrict a1 = acc[1] + fromB;
            float* __restrict a2 = acc[2] + fromB;
            float* __restrict a3 = acc[3] + fromB;
            const float x0 = row[blockStocks[0]];
            const float x1 = row[blockStocks[1]];
            const float x2 = row[blockStocks[2]];
            const float x3 = row[blockStocks[3]];
            for (int b = 0; b < count; ++b) {
                const float y = t[b];
                a0[b] += x0 * y;
                a1[b] += x1 * y;
                a2[b] += x2 * y;
                a3[b] += x3 * y;
            }
        } else {
            for (int k = 0; k < blockSize; ++k) {
                const float x = row[blockStocks[k]];
                float* __restrict a = acc[k] + fromB;
                for (int b = 0; b < count; ++b) a[b] += x * t[b];
            }
        }
    }
}

}  // namespace

float CorrelationFromSums(float sumX, float sumY, float sumXX, float sumXY, float sumYY, int n) {
    if (n <= 0) return 0.0f;
    const float count = static_cast<float>(n);
    const float mx = sumX / count;
    const float my = sumY / count;
    const float mxx = sumXX / count;
    const float mxy = sumXY / count;
    const float myy = sumYY / count;
    const float varX = mxx - mx * mx;
    const float cov = mxy - my * mx;
    const float varY = myy - my * my;
    if (!(varX > 0.0f && varY > 0.0f)) return 0.0f;
    const float product = varY * varX;
    const double root = std::sqrt(static_cast<double>(product));
    // A product that underflows to 0 or overflows would give no number; such a curve
    // counts as one without variance.
    if (!(root > 0.0) || !std::isfinite(root)) return 0.0f;
    const float r = static_cast<float>(static_cast<double>(cov) / root);
    return std::isfinite(r) ? r : 0.0f;
}

float CorrelationCoefficient(const FloatMatrix& series, int column1, int column2, int fromRow, int toRow) {
    float sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f, syy = 0.0f;
    short n = 0;
    for (int d = fromRow; d <= toRow; ++d) {
        const float x = series(d, column1);
        const float y = series(d, column2);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
        ++n;
    }
    return CorrelationFromSums(sx, sy, sxx, sxy, syy, n);
}

void AppendCorrelationRows(db::Database& db, const std::string& tableName, const CorrelationRows& rows) {
    if (rows.empty()) return;
    // One statement reads every row from memory: binding millions of values one by one
    // would cost more than the B-tree work itself.
    const db::RowSource source(db, kRowSourceName,
                               {{"Stock1", db::TypeCode::Long}, {"Stock2", db::TypeCode::Long},
                                {"Correlation", db::TypeCode::Single}},
                               rows.size(), [&rows](std::size_t i, int column, db::Cell& cell) {
                                   const CorrelationRow& row = rows[i];
                                   if (column == 0) cell.set(std::int64_t{row.Stock1});
                                   else if (column == 1) cell.set(std::int64_t{row.Stock2});
                                   else cell.set(static_cast<double>(row.Correlation));
                               });
    db.execute("INSERT INTO " + db::QuoteName(tableName) + " (Stock1, Stock2, Correlation) SELECT Stock1, Stock2, Correlation FROM " +
               db::QuoteName(source.name()));
}

CorrelationRows BuildCorrelations(Session& s, const AnalysisWindows& w, const std::string& databasePath,
                                  const std::string& tableName, float limit) {
    const WorkingMatrices& m = s.Analysis.Matrices;
    ProgressBegin(s, m.StockCount);
    s.ErrorPosition = kCorrelationsPosition;
    db::Database db = db::Database::Open(databasePath, {.journal = false});
    db.execute(results::CreateCorrelationsSql(db::QuoteName(tableName)));

    // The candidates, and their analysed rows copied day by day, so that the cross sums of
    // one stock with all later ones run over contiguous memory.
    std::vector<int> stocks;
    for (int i = 1; i <= m.StockCount; ++i)
        if (m.StockFlags[m.StockColumnBase + i] == kFlagCandidate) stocks.push_back(i);
    const int width = static_cast<int>(stocks.size());
    const int fromRow = static_cast<int>(w.AnalyzeFrom);
    const int toRow = static_cast<int>(w.AnalyzeTo);
    const int dayCount = std::max(0, toRow - fromRow + 1);
    std::vector<float> days(static_cast<std::size_t>(dayCount) * width);
    std::vector<float> sum(width, 0.0f), sumSquares(width, 0.0f);
    for (int b = 0; b < width; ++b) {
        const float* column = m.SeriesMatrix.Column(m.StockColumnBase + stocks[b]);
        float sx = 0.0f, sxx = 0.0f;
        for (int d = 0; d < dayCount; ++d) {
            const float x = column[fromRow - 1 + d];
            days[static_cast<std::size_t>(d) * width + b] = x;
            sx += x;
            sxx += x * x;
        }
        sum[b] = sx;
        sumSquares[b] = sxx;
    }
    // The count of rows is a 16-bit number, as in the coefficient of two columns.
    const short n = static_cast<short>(dayCount);

    CorrelationRows rows;
    std::vector<std::vector<float>> acc(kBlock, std::vector<float>(width));
    float* accRows[kBlock];
    for (int k = 0; k < kBlock; ++k) accRows[k] = acc[k].data();
    int nextCandidate = 0;
    for (int i = 1; i <= m.StockCount; ++i) {
        ProgressStep(s);
        if (nextCandidate >= width || stocks[nextCandidate] != i) continue;
        const int a = nextCandidate++;
        const int k = (a % kBlock);
        if (k == 0) {
            const int blockSize = std::min(kBlock, width - a);
            int blockStocks[kBlock];
            for (int q = 0; q < blockSize; ++q) blockStocks[q] = a + q;
            CrossSums(days.data(), dayCount, width, blockStocks, blockSize, a + 1, accRows);
        }
        if (1.0f > limit) rows.push_back({static_cast<short>(i), static_cast<short>(i), 1.0f});
        for (int b = a + 1; b < width; ++b) {
            const float r = CorrelationFromSums(sum[a], sum[b], sumSquares[a], accRows[k][b], sumSquares[b], n);
            // Rounding in the 32-bit moments can put a coefficient of nearly proportional
            // curves a little above 1. It is stored as computed, but it does not pass a
            // limit of 1, which lets nothing through: the stocks there have no self rows,
            // and a pair without them would make a leader outside its own group.
            if (std::min(r, 1.0f) > limit) {
                rows.push_back({static_cast<short>(i), static_cast<short>(stocks[b]), r});
                rows.push_back({static_cast<short>(stocks[b]), static_cast<short>(i), r});
            }
        }
    }
    AppendCorrelationRows(db, tableName, rows);
    db.close();
    s.ui.ProcessEvents();
    ProgressEnd(s);
    return rows;
}

}  // namespace korvalin
