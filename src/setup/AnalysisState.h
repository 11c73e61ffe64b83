#pragma once
// The analysis values of the session: the trading-day calendar of the history, the window
// values, the parameters chosen in the dialog and the working matrices. One instance lives
// in the Session. A run reads them once into its request and hands what one step finds to
// the next itself; nothing here belongs to a single step.
#include <cstddef>
#include <string>
#include <vector>

namespace korvalin {

struct TradingCalendar {
    long lowerDateNum = 0;  // DateNumRange lower
    long upperDateNum = 0;  // DateNumRange upper
    long HistorySymbolCount = 0;
    std::vector<std::string> TradeDateTexts;  // index 1 .. upper + 10 (index 0 unused)
    bool HistoryEmpty = false;                // History holds no row, so no DateNum range exists

    bool operator==(const TradingCalendar&) const = default;
};

struct AnalysisWindows {
    long DisplayFrom = 0;  // DateNum of the first displayed day
    long DisplayTo = 0;    // DateNum of the last displayed day
    long DayCount = 0;     // DisplayTo - DisplayFrom + 1
    long AnalyzeFrom = 0;  // row of the first analysed day (1 = DisplayFrom)
    long AnalyzeTo = 0;    // row of the last analysed day
};

// A matrix of 32-bit floats with 1-based rows and columns, stored column by column, so
// that one stock's series is one contiguous column.
class FloatMatrix {
public:
    void Allocate(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        data_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0f);
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    float& operator()(int r, int c) { return data_[Index(r, c)]; }
    float operator()(int r, int c) const { return data_[Index(r, c)]; }
    // Row 1 of column c; the column's rows follow contiguously.
    float* Column(int c) { return data_.data() + Index(1, c); }
    const float* Column(int c) const { return data_.data() + Index(1, c); }

private:
    std::size_t Index(int r, int c) const {
        return static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(r - 1);
    }
    int rows_ = 0;
    int columns_ = 0;
    std::vector<float> data_;
};

inline constexpr int kStockColumnBase = 180;  // columns 1..180 are work columns
inline constexpr int kMatrixLimit = 30000;    // most rows and most stock columns
inline constexpr int kQualityRows = 30;       // Q1..Q30

struct WorkingMatrices {
    int StockColumnBase = kStockColumnBase;
    int StockCapacity = 0;
    int DayCapacity = 0;
    int StockCount = 0;  // stocks loaded, in columns 181 .. 180 + StockCount

    FloatMatrix SeriesMatrix;              // rows 1..DayCapacity, columns 1..180+StockCapacity
    FloatMatrix QualityMatrix;             // rows 1..30, same columns
    std::vector<std::string> SymbolNames;  // index 1..180+StockCapacity (0 unused)
    std::vector<short> StockFlags;         // index 1..180+StockCapacity (0 unused)
};

// Codes of StockFlags.
inline constexpr short kFlagCandidate = 0;
inline constexpr short kFlagSleeping = -2;
inline constexpr short kFlagExcluded = -4;

// The first SeriesMatrix column of the polynomial trend basis.
inline constexpr int kTrendBasisColumn = 101;

struct AnalysisState {
    TradingCalendar Calendar;
    AnalysisWindows Windows;
    WorkingMatrices Matrices;
    float CorrelationLimit = 0.0f;

    // Trend fit parameters, chosen by the driver from the analysed window's length.
    int TrendTermCount = 0;
    float TrendTolerance = 0.0f;
    int TrendBasisColumn = kTrendBasisColumn;
};

}  // namespace korvalin
