#pragma once
// Relative series and quality indicators: one streaming pass over History in symbol and
// date order evaluates each stock while its records go by, writes the tables Relative and
// Quality of Results.mdb, and the two loaders bring them back into the working matrices.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "setup/AnalysisState.h"

namespace korvalin {

struct Session;
struct AnalysisRequest;

// Work columns of SeriesMatrix while one stock is evaluated.
inline constexpr int kVolumeColumn = 1;
inline constexpr int kPriceColumn = 2;
inline constexpr int kRelativePriceColumn = 6;
inline constexpr int kRelativeVolumeColumn = 7;
inline constexpr int kWorkColumnsCleared = 10;

// Q1 .. Q30 of one stock (index 0 is Q1), each already rounded to 32-bit.
using QualityValues = std::array<float, kQualityRows>;

// Where each stock's rows lie in the table Relative the pass wrote: it appends a stock's
// rows one after the other, so they occupy one range of row ids. Readers of a few stocks'
// series use it instead of scanning the table.
struct RelativeRowRanges {
    std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> bySymbol;  // first, last row id
};

// What the relative pass hands on to the later steps of its run.
struct RelativePass {
    int StockCount = 0;
    // The stock columns hold every stock's relative prices over the displayed rows, just as
    // loading RelPrice back from Relative gives them; true until something else writes them.
    bool RelativePricesInMatrix = false;
    RelativeRowRanges Rows;
};

// Creates and fills Relative and Quality in the request's Results.mdb (which must hold
// neither) from its History.mdb over its windows, setting StockCount. Needs the trend
// basis built. ErrorPosition 8 while History is opened, 9 while the stocks are evaluated;
// a Q2 of 0 is a division by zero (ArithmeticError).
RelativePass BuildRelativeAndQuality(Session& s, const AnalysisRequest& run);

// Column 2 rows 1 .. DayCount: a 0 takes the last positive price before it, then a 0
// still left takes the first positive price after it. Negative prices stay as they are.
void FillPriceGaps(WorkingMatrices& m, const AnalysisWindows& w);

// Indicators of the stock in columns 1 (volume) and 2 (gap-filled price) over the request's
// windows and with its trend parameters, by the definitions in the header comment of the
// source; also fills columns 6 and 7 with the relative price and volume. Throws
// ArithmeticError on a division by zero.
QualityValues ComputeStockQuality(WorkingMatrices& m, const AnalysisRequest& run);

// Loads the named column of Relative into the stock columns and the symbols into
// SymbolNames, setting StockCount (ErrorPosition 10). Given the pass of the same run with
// the relative prices still in the matrix, "RelPrice" takes them as they are instead.
void LoadRelativeSeries(Session& s, const AnalysisRequest& run, const std::string& columnName,
                        const RelativePass* pass = nullptr);

// Copies Q1 .. Q30 of every Quality row into the QualityMatrix column of its symbol
// (ErrorPosition 11); rows of unknown symbols are skipped.
void LoadQualityMatrix(Session& s, const AnalysisRequest& run);

}  // namespace korvalin
