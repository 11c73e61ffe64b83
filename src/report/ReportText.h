#pragma once
// Pieces of text that the report document and its review blocks share.
#include <string>
#include <string_view>

namespace korvalin {

struct TradingCalendar;

// The text with &, <, > and the double quote written as character references, so that
// text taken from data (symbols, dates, paths, names) shows as it is and can neither open
// a tag nor end an attribute.
std::string HtmlEscaped(std::string_view text);

// The calendar's date text of a DateNum, escaped for the page; "Subscript out of range"
// for a DateNum outside the calendar.
std::string ReportDateText(const TradingCalendar& calendar, long dateNum);

// " (", the day count in print style, " trading days)": with the blanks of the print
// style a count of 40 reads " ( 40  trading days)".
std::string DayCountLine(long days);

}  // namespace korvalin
