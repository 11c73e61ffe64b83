#pragma once
// Correlations of the price trend curves of the candidate stocks.
#include <string>
#include <vector>

namespace korvalin {
namespace db {
class Database;
}
struct Session;
struct AnalysisWindows;
class FloatMatrix;

// One row of the correlation table: two stock numbers and their coefficient.
struct CorrelationRow {
    short Stock1 = 0;
    short Stock2 = 0;
    float Correlation = 0.0f;
    friend bool operator==(const CorrelationRow&, const CorrelationRow&) = default;
};
using CorrelationRows = std::vector<CorrelationRow>;

// Pearson's coefficient with population moments from the five sums of x, y, x*x, x*y and
// y*y over n rows, all 32-bit: means are 32-bit quotients, the variances and covariance
// 32-bit, the square root of the 32-bit product var(y)*var(x) is taken in double and the
// quotient rounded to 32-bit. 0 when n = 0, when either variance is not positive, or when
// the result would not be a finite number.
float CorrelationFromSums(float sumX, float sumY, float sumXX, float sumXY, float sumYY, int n);

// The coefficient of two SeriesMatrix columns over rows fromRow..toRow, the five sums
// accumulated in row order in 32-bit.
float CorrelationCoefficient(const FloatMatrix& series, int column1, int column2, int fromRow, int toRow);

// Creates table `tableName` (Stock1 SHORT, Stock2 SHORT, Correlation SINGLE) in the
// database at `databasePath` and stores every pair of candidate stocks (StockFlags 0)
// whose coefficient over the analysed rows of `windows` is above `limit`, both ways, and
// the self row (i, i, 1) of each candidate when 1 is above `limit`; ascending i, within it
// ascending j, each pair as (i, j) then (j, i). Returns the rows it stored, in that order.
CorrelationRows BuildCorrelations(Session& s, const AnalysisWindows& windows, const std::string& databasePath,
                                  const std::string& tableName, float limit);

// Appends rows to an existing correlation table through multi-row inserts.
void AppendCorrelationRows(db::Database& db, const std::string& tableName, const CorrelationRows& rows);

}  // namespace korvalin
