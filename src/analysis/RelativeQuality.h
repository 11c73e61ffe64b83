#pragma once
// Relative series and quality indicators: one streaming pass over History in symbol and
// date order evaluates each stock while its records go by, writes the tables Relative and
// Quality of Results.mdb, and the two loaders bring them back into the working matrices.
#include <array>
#include <string>

#include "setup/AnalysisState.h"

namespace korvalin {

struct Session;

inline constexpr const char* kRelativeTable = "Relative";
inline constexpr const char* kQualityTable = "Quality";
inline constexpr const char* kRelPriceColumn = "RelPrice";
inline constexpr const char* kRelVolumeColumn = "RelVolume";

inline constexpr const char* kCreateRelativeSql =
    "CREATE TABLE Relative(Symbol TEXT, DateNum INTEGER,  RelPrice SINGLE, RelVolume SINGLE ); ";
inline constexpr const char* kCreateQualitySql =
    "CREATE TABLE Quality(Symbol TEXT,  Q1 SINGLE, Q2 SINGLE, Q3 SINGLE, Q4 SINGLE, Q5 SINGLE,  Q6 SINGLE, Q7 SINGLE, "
    "Q8 SINGLE, Q9 SINGLE, Q10 SINGLE,  Q11 SINGLE, Q12 SINGLE, Q13 SINGLE, Q14 SINGLE, Q15 SINGLE,  Q16 SINGLE, Q17 "
    "SINGLE, Q18 SINGLE, Q19 SINGLE, Q20 SINGLE,  Q21 SINGLE, Q22 SINGLE, Q23 SINGLE, Q24 SINGLE, Q25 SINGLE,  Q26 "
    "SINGLE, Q27 SINGLE, Q28 SINGLE, Q29 SINGLE, Q30 SINGLE); ";

// Work columns of SeriesMatrix while one stock is evaluated.
inline constexpr int kVolumeColumn = 1;
inline constexpr int kPriceColumn = 2;
inline constexpr int kRelativePriceColumn = 6;
inline constexpr int kRelativeVolumeColumn = 7;
inline constexpr int kWorkColumnsCleared = 10;

// Q1 .. Q30 of one stock (index 0 is Q1), each already rounded to 32-bit.
using QualityValues = std::array<float, kQualityRows>;

// Creates and fills Relative and Quality in Results.mdb (which must hold neither) from
// History.mdb for the current windows, setting StockCount. Needs the trend basis built.
// ErrorPosition 8 while History is opened, 9 while the stocks are evaluated; a Q2 of 0
// is a division by zero (ArithmeticError).
void BuildRelativeAndQuality(Session& s);

// Column 2 rows 1 .. DayCount: a 0 takes the last positive price before it, then a 0
// still left takes the first positive price after it. Negative prices stay as they are.
void FillPriceGaps(WorkingMatrices& m, const AnalysisWindows& w);

// Indicators of the stock in columns 1 (volume) and 2 (gap-filled price), by the
// definitions in the header comment of the source; also fills columns 6 and 7 with the
// relative price and volume. Throws ArithmeticError on a division by zero.
QualityValues ComputeStockQuality(AnalysisState& a);

// Loads the named column of Relative into the stock columns and the symbols into
// SymbolNames, setting StockCount (ErrorPosition 10).
void LoadRelativeSeries(Session& s, const std::string& columnName);

// Copies Q1 .. Q30 of every Quality row into the QualityMatrix column of its symbol
// (ErrorPosition 11); rows of unknown symbols are skipped.
void LoadQualityMatrix(Session& s);

}  // namespace korvalin
