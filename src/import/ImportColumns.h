#pragma once
// Columns of an import file. Column 1 is the upper-cased file stem, column 2 the first
// field of a line, and so on up to column 20; every array here is indexed 1..20.
#include <array>
#include <string>

namespace korvalin {

inline constexpr int kMaxImportColumns = 20;

// The type of one item, and the detected type of a column (0 when not defined).
enum ValueType : int { kTypeUndefined = 0, kTypeNum = 1, kTypeText = 2, kTypeDate = 3 };

template <typename T>
using ColumnArray = std::array<T, kMaxImportColumns + 1>;  // [0] unused

// What the column dialog hands to the import: the detected types of all columns and the
// field names of the four chosen ones ("Symbol", "TradeDate", "Price", "Volume").
struct ColumnMapping {
    ColumnArray<int> ColumnTypes{};
    ColumnArray<std::string> ColumnNames{};
};

inline constexpr const char* kFieldSymbol = "Symbol";
inline constexpr const char* kFieldTradeDate = "TradeDate";
inline constexpr const char* kFieldPrice = "Price";
inline constexpr const char* kFieldVolume = "Volume";

}  // namespace korvalin
