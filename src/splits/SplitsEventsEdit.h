#pragma once
// Checked input of split events, shared by the events grid and the command line: a trade
// date is read under the regional settings and stored as its column type stores it, a
// factor must be a positive number.
#include <optional>
#include <string>

#include "db/Value.h"
#include "shell/RegionalSettings.h"

namespace korvalin {
struct Session;
}

namespace korvalin::splits {

inline constexpr const char* kFactorRefusedText = "The split factor must be a positive number.";
inline constexpr const char* kDateRefusedText = " is not a date.";
inline constexpr const char* kNumberRefusedText = " is not a number.";
inline constexpr const char* kSymbolRefusedText = "The split event needs a stock symbol.";

// The stock symbol typed by a user, without the blanks around it (the import trims them off
// every symbol, so an event typed with them would match no row); nullopt when it is empty.
std::optional<std::string> ParseSymbol(const std::string& text);

// The factor typed by a user, rounded to single precision as SplitsEvents stores it;
// nullopt when it is not a positive number.
std::optional<double> ParseSplitFactor(const std::string& text, const RegionalSettings& rs);

// A trade date typed by a user, as a column of the given type stores it: a date as ISO
// text, a number for DOUBLE, the text without the blanks around it for TEXT. nullopt when
// it does not read (or is empty).
std::optional<db::Value> ParseTradeDate(const std::string& text, db::TypeCode columnType, const RegionalSettings& rs);
// The message for a trade date that does not read as the column's type.
std::string TradeDateRefusedText(const std::string& text, db::TypeCode columnType);

// The declared type of SplitsEvents.TradeDate in an open database.
db::TypeCode EventsTradeDateType(const std::string& databasePath);

struct EventEdit {
    bool refused = false;
    std::string message;  // why it was refused
    long rows = 0;        // rows inserted, changed or deleted
};

// Gives the stock's event on that day the factor: changes the rows of SplitsEvents with
// this symbol and day, or inserts one when there is none.
EventEdit SetSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                         const std::string& factorText, const RegionalSettings& rs);
// Deletes the stock's events on that day.
EventEdit DeleteSplitsEvent(const std::string& databasePath, const std::string& symbol, const std::string& dateText,
                            const RegionalSettings& rs);

}  // namespace korvalin::splits
