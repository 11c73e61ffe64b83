#pragma once
// The trading-day calendar of History.mdb: the DateNum range, the number of symbols and
// the date text of every DateNum.
#include <string>

namespace korvalin {

struct Session;
namespace db {
struct Value;
}

inline constexpr const char* kEmptyDateText = "empty date";
// Shown instead of the parameters dialog when History has no rows.
inline constexpr const char* kEmptyHistoryText =
    "The History.mdb holds no quotes: its table History is empty. Import historical data first!";

// Fills the calendar from History.mdb at HistoryDbPath (ErrorPosition 1), then the date
// texts (LoadTradeDateTexts). An empty History gives HistoryEmpty and the range 1 .. 1.
// A failure to read the database is thrown to the caller (unguarded).
void LoadCalendar(Session& s);

// Fills TradeDateTexts(1 .. upper) from TradeDates (ErrorPosition 5); indices without a
// row keep "empty date". Rows whose DateNum lies outside the array are skipped.
void LoadTradeDateTexts(Session& s);

// The DateNum a day text stands for, within the loaded calendar's range: a DateNum of the
// history, or a trade date (of TradeDates in HistoryDbPath, read under the regional
// settings). A date that is no trading day stands for the first trading day after it
// (`from`) or the last one before it. dateNum 0 when nothing matches; `readable` false
// when the text could not be compared with the trade dates at all (no day of any kind).
struct ResolvedDay {
    long dateNum = 0;
    bool readable = true;
};
ResolvedDay ResolveDay(const Session& s, const std::string& text, bool from);

// The display text of one TradeDate value: a number in the format "0", a date in the
// regional short date form, anything else as its text.
std::string TradeDateText(const db::Value& value, const Session& s);

}  // namespace korvalin
