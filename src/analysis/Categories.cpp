/*
 * Turns one row of the in-memory quality matrix into category numbers and saves the outcome as
 * result tables. The splitting reads a source row and writes the categories back into another row
 * of the same matrix, while the intervals it returns feed the readable intervals table. The row
 * with the money categories has to be filled before QualityNew is written, because the category
 * names come from it. The money filter works on the same matrix and leaves its verdict in
 * StockFlags, where the correlation code looks for its candidates.
 */
#include "analysis/Categories.h"

#include <cmath>

#include "analysis/AnalysisRequest.h"
#include "analysis/ResultsSchema.h"
#include "db/Database.h"
#include "shell/Errors.h"
#include "shell/Format.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

constexpr long kIntervalsPosition = 22;
constexpr long kQualityNewPosition = 17;

constexpr const char* kCategoryPrefix = "Category";

// The money-volume filter choices of the parameters dialog.
constexpr int kFilterAboveAverage = 2;
constexpr int kFilterBelowAverage = 3;

// The number patterns "0." and "0.0", "0.00", ...: a whole number followed by the decimal
// separator, or a fixed number of decimals.
std::string FormatPattern(double x, const std::string& pattern, const RegionalSettings& rs) {
    if (pattern == "0.") return FormatWholePoint(x, rs);
    // "0.00" has four characters, so it gives two decimals. Patterns such as "0" or "0.0#" match
    // neither form and end in the error below.
    const bool fixed = pattern.size() > 2 && pattern.compare(0, 2, "0.") == 0 &&
                       pattern.find_first_not_of('0', 2) == std::string::npos;
    if (!fixed) throw Error(err::InvalidArgument, "Invalid number format: " + pattern);
    return FormatFixed(x, static_cast<int>(pattern.size()) - 2, rs);
}

db::Database OpenResults(const AnalysisRequest& run) {
    return db::Database::Open(run.ResultsDbPath, {.journal = false});
}

}  // namespace

// The interval is half-open, so a value equal to a shared limit counts in the upper of two
// neighbours and not in both. The 0 returned for an empty interval is used by SplitIntoCategories
// as its split point.
float MeanInInterval(const WorkingMatrices& m, int row, float upper, float lower) {
    float sum = 0.0f;
    int count = 0;
    for (int stock = 1; stock <= m.StockCount; ++stock) {
        const float v = m.QualityMatrix(row, m.StockColumnBase + stock);
        if (v >= lower && upper > v) {
            ++count;
            sum += v;
        }
    }
    if (count == 0) return 0.0f;
    return sum / static_cast<float>(count);
}

// With the values 1, 2, 3, 10 and two levels, the first mean is 4 and the next two are 10 and 2.
// The intervals from the top are then from 10 up, [4, 10), [2, 4) and below 2, so 10 gets category
// 1, both 3 and 2 get 3, and 1 gets 4. Category 2 stays empty.
CategoryIntervals SplitIntoCategories(WorkingMatrices& m, int sourceRow, int targetRow, int levels) {
    // Six levels end with 64 intervals, and their scratch rows reach 164. A seventh would need row
    // 228, past the end of the arrays. With zero or fewer levels the single starting interval
    // remains.
    const int n = levels > CategoryIntervals::kMostLevels ? CategoryIntervals::kMostLevels : levels;
    CategoryIntervals ci;
    ci.LimitHigh[1] = kCategorySentinel;
    ci.LimitLow[1] = -kCategorySentinel;
    ci.IntervalMean[1] = 0.0f;
    ci.IntervalCount = 1;
    const int scratch = CategoryIntervals::kScratchBase;
    for (int level = 1; level <= n; ++level) {
        for (int i = 1; i <= ci.IntervalCount; ++i)
            ci.IntervalMean[i] = MeanInInterval(m, sourceRow, ci.LimitHigh[i], ci.LimitLow[i]);
        // Each interval splits at its mean into an upper and a lower half.
        for (int i = 1; i <= ci.IntervalCount; ++i) {
            // Interval i goes to scratch rows 2i-1 and 2i, which keeps the highest values first.
            // Writing straight into the working rows would overwrite interval 2 while interval 1
            // is being split.
            const int upperHalf = scratch + 2 * i - 1;
            const int lowerHalf = scratch + 2 * i;
            ci.LimitHigh[upperHalf] = ci.LimitHigh[i];
            ci.LimitLow[upperHalf] = ci.IntervalMean[i];
            ci.IntervalMean[upperHalf] = 0.0f;
            ci.LimitHigh[lowerHalf] = ci.IntervalMean[i];
            ci.LimitLow[lowerHalf] = ci.LimitLow[i];
            ci.IntervalMean[lowerHalf] = 0.0f;
        }
        ci.IntervalCount *= 2;
        // The halves carry a mean of 0, so the IntervalMean values handed back to the caller are 0
        // and not the means used for splitting.
        for (int i = 1; i <= ci.IntervalCount; ++i) {
            ci.LimitHigh[i] = ci.LimitHigh[scratch + i];
            ci.LimitLow[i] = ci.LimitLow[scratch + i];
            ci.IntervalMean[i] = ci.IntervalMean[scratch + i];
        }
    }
    for (int stock = 1; stock <= m.StockCount; ++stock) {
        const int column = m.StockColumnBase + stock;
        const float v = m.QualityMatrix(sourceRow, column);
        // Empty intervals split at 0 and may overlap others: the last match wins.
        int category = 0;
        // There is no early exit, because the last match has to win. In the example above a third
        // level splits the empty [4, 10) at 0 into [0, 10) and [4, 0). The value 3 then matches
        // interval 3 and also interval 5, [2.5, 4), and gets 5.
        for (int j = 1; j <= ci.IntervalCount; ++j)
            if (v < ci.LimitHigh[j] && v >= ci.LimitLow[j]) category = j;
        m.QualityMatrix(targetRow, column) = static_cast<float>(category);
    }
    return ci;
}

void WriteIntervalsTable(Session& s, const AnalysisRequest& run, const CategoryIntervals& intervals,
                         const std::string& tableName, const std::string& variableName,
                         const std::string& numberFormat) {
    s.ErrorPosition = kIntervalsPosition;
    db::Database db = OpenResults(run);
    db.execute(results::CreateIntervalsSql(db::QuoteName(tableName)));
    auto format = [&](float x) { return FormatPattern(x, numberFormat, s.Regional); };
    db::TableCursor table(db, tableName);
    const int count = intervals.IntervalCount;
    for (int t = 1; t <= count; ++t) {
        std::string text;
        // The outermost intervals name one limit, as their other one is the sentinel. The numeric
        // fields below still store the sentinel. A single interval takes this first branch.
        if (t == 1) text = variableName + ">=" + format(intervals.LimitLow[t]);
        else if (t == count) text = format(intervals.LimitHigh[t]) + ">" + variableName;
        else text = format(intervals.LimitHigh[t]) + ">" + variableName + ">=" + format(intervals.LimitLow[t]);
        table.addNew();
        table.setField(0, static_cast<double>(t));
        table.setField(1, static_cast<double>(intervals.LimitHigh[t]));
        table.setField(2, static_cast<double>(intervals.LimitLow[t]));
        table.setField(3, std::string_view(text));
        table.update();
    }
    db.close();
    s.ui.ProcessEvents();
}

std::string CategoryNameOf(float category) {
    // The cast drops any fraction, and the category numbers up to 64 are exact in a float. A stock
    // that fell into no interval is named Category0.
    return kCategoryPrefix + std::to_string(static_cast<long>(category));
}

void WriteQualityNew(Session& s, const AnalysisRequest& run) {
    s.ErrorPosition = kQualityNewPosition;
    const WorkingMatrices& m = s.Analysis.Matrices;
    db::Database db = OpenResults(run);
    db.execute(results::kCreateQualityNew);
    db::TableCursor table(db, results::kQualityNew);
    // Stocks are written whatever their StockFlags say, so the statistics built on this table also
    // cover sleeping and excluded ones.
    for (int stock = 1; stock <= m.StockCount; ++stock) {
        const int column = m.StockColumnBase + stock;
        table.addNew();
        table.setField(0, std::string_view(m.SymbolNames[column]));
        table.setField(1, static_cast<double>(stock));
        table.setField(2, std::string_view(CategoryNameOf(m.QualityMatrix(kQualityMoneyCategoryRow, column))));
        for (int k = 1; k <= kQualityRows; ++k)
            table.setField(results::kQualityNewFirstQ - 1 + k, static_cast<double>(m.QualityMatrix(k, column)));
        table.update();
    }
    db.close();
    s.ui.ProcessEvents();
}

double MarketAverageDayMoney(const WorkingMatrices& m) {
    if (m.StockCount <= 0) return 0.0;
    double sum = 0.0;
    for (int stock = 1; stock <= m.StockCount; ++stock)
        sum += static_cast<double>(m.QualityMatrix(kQualityDayMoneyRow, m.StockColumnBase + stock));
    return sum / static_cast<double>(m.StockCount);
}

void ApplyMoneyFilter(Session& s, const AnalysisRequest& run) {
    WorkingMatrices& m = s.Analysis.Matrices;
    // The mean is narrowed to 32 bits so that it is compared at the same precision as the matrix
    // values.
    const float average = static_cast<float>(MarketAverageDayMoney(m));
    for (int stock = 1; stock <= m.StockCount; ++stock) {
        const int column = m.StockColumnBase + stock;
        const float dayMoney = m.QualityMatrix(kQualityDayMoneyRow, column);
        // The tests run in rising priority: a sleeping stock that also fails the money filter ends
        // up excluded. Flags from an earlier run are overwritten.
        short flag = kFlagCandidate;
        if (m.QualityMatrix(kQualityTrendTermsRow, column) == 0.0f) flag = kFlagSleeping;
        // For day money of 1, 2, 3 and 10 the average is 4: choice 2 keeps the last stock and
        // choice 3 the first three. A stock exactly at the average passes choice 2 and fails
        // choice 3. Other choices exclude nothing.
        if (run.MoneyFilter == kFilterAboveAverage && average > dayMoney) flag = kFlagExcluded;
        if (run.MoneyFilter == kFilterBelowAverage && average <= dayMoney) flag = kFlagExcluded;
        m.StockFlags[column] = flag;
    }
}

}  // namespace korvalin
