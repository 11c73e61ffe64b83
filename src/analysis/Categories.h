#pragma once
// Categories of a quality indicator by repeated splitting at the interval mean, the
// money-volume intervals table, the QualityNew table and the money-volume filter.
#include <array>
#include <string>

namespace korvalin {

struct Session;
struct WorkingMatrices;
struct AnalysisRequest;

// The upper sentinel limit of the first interval, e^40 in single precision; the lower one
// is its negative. Only values at or beyond them fall into no interval (category 0).
inline constexpr float kCategorySentinel = static_cast<float>(2.3538526683702e17);

// The working table of one categorisation: rows 1..IntervalCount hold the intervals
// [LimitLow, LimitHigh), row 1 the highest values; rows 101..164 are the scratch area of
// a split. Index 0 is unused.
struct CategoryIntervals {
    static constexpr int kRows = 200;
    static constexpr int kScratchBase = 100;
    static constexpr int kMostLevels = 6;  // at most 64 categories
    std::array<float, kRows + 1> LimitHigh{};
    std::array<float, kRows + 1> LimitLow{};
    std::array<float, kRows + 1> IntervalMean{};
    int IntervalCount = 0;
};

// Mean, in single precision, of QualityMatrix row `row` over all stocks whose value lies
// in [lower, upper); 0 when none does. Flags are not looked at.
float MeanInInterval(const WorkingMatrices& m, int row, float upper, float lower);

// Splits the values of QualityMatrix row `sourceRow` `levels` times (at most 6) at the
// interval means and stores every stock's category number (1 = highest interval, the last
// matching interval wins, 0 = none) in row `targetRow`. Returns the intervals.
CategoryIntervals SplitIntoCategories(WorkingMatrices& m, int sourceRow, int targetRow, int levels);

// Creates table `tableName` in the request's Results.mdb with one row per interval and its
// readable condition, the numbers written with `numberFormat` (only "0." is used).
void WriteIntervalsTable(Session& s, const AnalysisRequest& run, const CategoryIntervals& intervals,
                         const std::string& tableName, const std::string& variableName,
                         const std::string& numberFormat);

// Creates QualityNew in the request's Results.mdb: every stock with its number, category
// name and Q1..Q30.
void WriteQualityNew(Session& s, const AnalysisRequest& run);

// Mean Q6 of all stocks, summed in double; 0 for an empty market.
double MarketAverageDayMoney(const WorkingMatrices& m);

// Sets StockFlags of every stock: 0 candidate, -2 sleeping (Q1 = 0), -4 failing the
// request's money-volume filter (2: Q6 below the market average, 3: Q6 at or above it).
void ApplyMoneyFilter(Session& s, const AnalysisRequest& run);

// "Category" followed by the category number (Category3).
std::string CategoryNameOf(float category);

// The variable the money-volume intervals table names in its conditions, and its number pattern.
inline constexpr const char* kIntervalsVariable = "AverageDayMoney";
inline constexpr const char* kIntervalsNumberFormat = "0.";

// Quality rows used by the categorisations and the filter.
inline constexpr int kQualityTrendTermsRow = 1;   // Q1
inline constexpr int kQualityDayMoneyRow = 6;     // Q6
inline constexpr int kQualityBelowHighRow = 9;    // Q9
inline constexpr int kQualityAboveLowRow = 10;    // Q10
inline constexpr int kQualityFineMoneyRow = 20;   // Q20
inline constexpr int kQualityBelowHighCategoryRow = 21;  // Q21
inline constexpr int kQualityAboveLowCategoryRow = 22;   // Q22
inline constexpr int kQualityMoneyCategoryRow = 23;      // Q23

}  // namespace korvalin
