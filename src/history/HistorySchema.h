#pragma once
// The tables of the history database History.mdb: one place for their names, columns and
// declared types. The trade date column has the type it received in History1 (DATE,
// DOUBLE or TEXT), and keeps it in every table made from History1.
#include <string>

#include "db/Value.h"

namespace korvalin::history {

inline constexpr const char* kHistoryDbName = "History";
inline constexpr const char* kHistoryDbFile = "History.mdb";

// Tables.
inline constexpr const char* kHistory1 = "History1";        // the imported rows as read
inline constexpr const char* kHistory2 = "History2";        // intermediate: positive price and volume
inline constexpr const char* kHistory3 = "History3";        // intermediate: rows on market days
inline constexpr const char* kHistory = "History";          // the table every later command reads
inline constexpr const char* kSplitsEvents = "SplitsEvents";
inline constexpr const char* kTradeDates1 = "TradeDates1";
inline constexpr const char* kTradeDates = "TradeDates";
inline constexpr const char* kDaysCount = "DaysCount";

// Columns.
inline constexpr const char* kSymbol = "Symbol";
inline constexpr const char* kTradeDate = "TradeDate";
inline constexpr const char* kPrice = "Price";
inline constexpr const char* kVolume = "Volume";
inline constexpr const char* kSplitsCoef = "SplitsCoef";
inline constexpr const char* kDateNum = "DateNum";
inline constexpr const char* kSymbolCount = "SymbolCount";
inline constexpr const char* kDaysCountColumn = "DaysCount";

// The declared type words of the trade date column by its type.
inline const char* TradeDateDeclaredType(db::TypeCode type) { return db::DeclaredTypeOf(type); }

}  // namespace korvalin::history
